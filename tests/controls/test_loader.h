// Loads the device layouts with the custom controls registered, for the tests and the screenshots.
// Elements of classes that other parts of the program create (device objects, feature pages) load
// as labelled place-holders.
#pragma once

#include <QString>
#include <QUiLoader>
#include <QWidget>

namespace orvid::test {

class TestLayoutLoader : public QUiLoader
{
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override;
};

// Source folder of the skin (from ORVID_SOURCE_DIR).
QString SkinFolder();
// Loads skin/<file> with the style sheet of the device pages applied and its texts shown in English;
// nullptr when it fails.
QWidget* LoadLayout(const QString& file, QWidget* parent = nullptr);
// Makes sure a QApplication exists.
void EnsureApplication();
// Renders the widget into <binary dir>/screenshots/controls/<name>.png and returns the path.
QString SaveScreenshot(QWidget* widget, const QString& name);

} // namespace orvid::test
