// Fonts of the UI layer: the shared font table the layouts refer to by id (a control names its font
// with the dynamic property "fontId"; without one it gets the default font), and private font files
// loaded for this process only.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <map>

namespace orvid {

struct FontEntry
{
    QString face;
    int size = 14; // pixels at DPI 96
    bool bold = false;
    bool underline = false;
    bool italic = false;
};

class CFontTable
{
public:
    static constexpr int kDefaultFontId = -1;

    static CFontTable& Shared();

    void RemoveAll() { fonts_.clear(); }
    void AddFont(int id, const QString& face, int size, bool bold, bool underline, bool italic);
    void SetDefaultFont(const QString& face, int size, bool bold, bool underline, bool italic);
    bool HasFont(int id) const { return fonts_.count(id) != 0; }
    const FontEntry* Entry(int id) const;
    int Count() const { return static_cast<int>(fonts_.size()); }

    // The font of an id at a DPI (pixel size scaled by DPI / 96); unknown ids give the default font.
    QFont GetFont(int id, int dpi) const;
    // Gives every control of the tree its font at the DPI.
    void ApplyFonts(QWidget* root, int dpi) const;

private:
    std::map<int, FontEntry> fonts_; // kDefaultFontId holds the default font
};

// One font file loaded into the process (not installed for the desktop). Missing or unreadable
// files are skipped silently; the font is removed again when the object goes.
class PrivateFont
{
public:
    PrivateFont() = default;
    ~PrivateFont();
    PrivateFont(const PrivateFont&) = delete;
    PrivateFont& operator=(const PrivateFont&) = delete;

    // folder: the program folder; relative: the file below it, e.g. "Font/Predator-Regular.otf".
    bool Load(const QString& folder, const QString& relative);
    bool Loaded() const { return id_ >= 0; }

private:
    int id_ = -1;
};

// Font faces named by the layouts that no Linux desktop has map to faces it does.
void InstallFontSubstitutions();

} // namespace orvid
