// CShootControlUI: the shooting page of the mouse: the recoil sequences of four guns of 30 bullets.
// The user picks a gun and a bullet and types the bullet's horizontal and vertical distance
// (0-255, the direction options give the sign) and the pause after it (0-65535 ms); a bullet is
// stored in its gun file (macros/gun_file.h) when one of the three edits loses the focus. Reset
// puts the shipped gun back, import and export exchange gun files, and save writes all four guns
// to the mouse.
//
// The page finds its controls by name in its layout (skin/XML/CustomControlXML/ShootControl.ui);
// the main window's dispatch calls the operations below for the page's notifications (only while
// the current device is a mouse). What it needs of the window and the mouse comes through
// `ShootPageHost`; each part has a usable default.
#pragma once

#include "macros/gun_file.h"

#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace orvid {

// What became of writing the guns to the mouse, as the page tells it.
enum class ShootSendOutcome
{
    Written,
    TooLarge, // the guns do not fit the mouse's shooting capacity: nothing was sent
    Failed,   // the mouse did not take the write (or is not reachable)
};

struct ShootPageHost
{
    /// Shows the message of a language key; with cancel, true when the user confirmed.
    std::function<bool(const QString& key, bool withCancel)> message;
    /// A file to import from (save false) or export to (save true; the name ends in ".Shoot" and
    /// the user agreed to replace it); "" when cancelled.
    std::function<QString(bool save)> pickFile;
    /// Writes the four guns to the mouse; `told` runs on the UI thread with the outcome. Without
    /// it (no mouse) the page tells the write failed.
    std::function<void(std::function<void(ShootSendOutcome)> told)> sendToMouse;
};

class CShootControlUI : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGunCount = orvid::kGunCount;
    static constexpr int kBulletCount = orvid::kBulletCount;

    explicit CShootControlUI(QWidget* parent = nullptr);

    /// Takes the parts of `host` that are set; the others stay as they were.
    void SetHost(ShootPageHost host);

    // --- the operations the dispatch and the mouse page call ---
    void SetShootFolders(const QString& userFolder, const QString& defaultFolder);
    /// Looks the controls up; each gun whose file is missing or unusable gets the shipped one.
    void InitShootPage();
    void SelectGun(int gun);
    void SelectBullet(int bullet);
    void PreviousBullet();
    void NextBullet();
    /// Shows the current bullet of the current gun (nothing while no bullet is selected).
    void ShowBullet();
    /// Stores the edits and the directions into the current bullet; the edits then show what was
    /// stored.
    void SaveBullet();
    void ShowXDirection();
    void ShowYDirection();
    /// Asks, then puts the shipped file of `gun` back.
    void ResetGun(int gun);
    /// Imports a gun file into the current gun (a picker when `path` is empty).
    void ImportGun(const QString& path = {});
    /// Exports the current gun (a picker when `path` is empty).
    void ExportGun(const QString& path = {});
    /// Writes all four guns to the mouse and tells the outcome.
    void SendToMouse();

    // --- state, for the mouse and tests ---
    int CurrentGun() const { return gun_; }
    int CurrentBullet() const { return bullet_; }
    const GunFileStore& Guns() const { return store_; }

private:
    QWidget* Find(const QString& name) const;
    QAbstractButton* Button(const QString& name) const;
    void Check(QAbstractButton* button, bool checked);
    void Tell(const GunFileResult& result);

    GunFileStore store_;
    ShootPageHost host_;
    int gun_ = 0;
    int bullet_ = -1;
    bool bound_ = false;

    QStackedWidget* pictures_ = nullptr;
    QLabel* index_ = nullptr;
    QAbstractButton* xCheck_ = nullptr;
    QAbstractButton* yCheck_ = nullptr;
    QLineEdit* xEdit_ = nullptr;
    QLineEdit* yEdit_ = nullptr;
    QLineEdit* pauseEdit_ = nullptr;
};

} // namespace orvid
