// The skin's texts: every visible text of a layout is a key of both language files, both files hold
// the same keys, and the Chinese texts hold no English word.
#include "platform/ui_language.h"
#include "tests/shell/visible_texts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QXmlStreamReader>

using namespace orvid;
using namespace orvid::test;

namespace {

// The skin folder inside the source tree named by ORVID_SOURCE_DIR. Every layout and language file
// is read from here.
QString Skin()
{
    return QDir(qEnvironmentVariable("ORVID_SOURCE_DIR")).filePath(QStringLiteral("skin"));
}

// Reads a language file into a key-to-text table. Failures are EXPECTs, not ASSERTs, so a missing
// or unparsable file yields whatever table ParseLanguageFile left and the test goes on. Callers
// check for emptiness where it matters.
QHash<QString, QString> Language(const char* file)
{
    QFile f(QDir(Skin()).filePath(QLatin1String(file)));
    QHash<QString, QString> table;
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    EXPECT_TRUE(ParseLanguageFile(f.readAll(), table)) << file;
    return table;
}

// One text a user sees. `where` names the file and control so a failure message can point at it.
struct VisibleText
{
    QString where; // file and control
    QString text;
};

// Properties of a layout that a user reads or hears.
bool IsVisibleProperty(QStringView name)
{
    // Names are matched exactly and case-sensitively. A property not listed here is never read,
    // even if it holds a string.
    static const char* const names[] = {"text",
                                        "title",
                                        "toolTip",
                                        "statusTip",
                                        "whatsThis",
                                        "windowTitle",
                                        "placeholderText",
                                        "plainText",
                                        "html",
                                        "accessibleName",
                                        "accessibleDescription",
                                        "windowIconText",
                                        "prefix",
                                        "suffix",
                                        "specialValueText"};
    for (const char* n : names) {
        if (name == QLatin1String(n))
            return true;
    }
    return false;
}

// The visible texts of a layout (.ui: properties and attributes holding a string) or of the menu file
// (the "text" attribute of its elements).
std::vector<VisibleText> TextsOf(const QString& path)
{
    // Texts are collected in document order across the whole file.
    std::vector<VisibleText> out;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString file = QDir(Skin()).relativeFilePath(path);
    QXmlStreamReader xml(&f);
    QStringList widgets; // names of the enclosing widgets
    // The name of the visible property or attribute being read. It is empty outside one, or when
    // its name is not listed, and that is how a string under an unlisted property is skipped.
    QString property;
    while (!xml.atEnd()) {
        xml.readNext();
        // There are four cases by element. A widget pushes its name. A property or attribute sets
        // or clears `property`. A string inside a visible property is recorded under the innermost
        // widget's name. Any other element with a text attribute, as in the menu file, is recorded
        // under its name attribute. For example, <widget name="ok"><property
        // name="text"><string>OK</string> gives "file: ok.text" with text OK. A string outside any
        // widget gets an empty widget name, since QStringList::value(-1) returns an empty string.
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("widget"))
                widgets << a.value(QLatin1String("name")).toString();
            else if (xml.name() == QLatin1String("property") || xml.name() == QLatin1String("attribute"))
                property = IsVisibleProperty(a.value(QLatin1String("name")))
                               ? a.value(QLatin1String("name")).toString()
                               : QString();
            else if (xml.name() == QLatin1String("string") && !property.isEmpty())
                out.push_back(
                    {QStringLiteral("%1: %2.%3").arg(file, widgets.value(widgets.size() - 1), property),
                     xml.readElementText()});
            else if (a.hasAttribute(QLatin1String("text")))
                out.push_back({QStringLiteral("%1: %2").arg(file, a.value(QLatin1String("name")).toString()),
                               a.value(QLatin1String("text")).toString()});
        } else if (xml.isEndElement()) {
            // The guard keeps an unmatched closing widget tag from popping an empty list.
            if (xml.name() == QLatin1String("widget") && !widgets.isEmpty())
                widgets.removeLast();
            else if (xml.name() == QLatin1String("property") || xml.name() == QLatin1String("attribute"))
                property.clear();
        }
    }
    // A parse error ends the loop early, so the texts returned cover the file only up to the
    // error.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return out;
}

// Shorthand for turning QStrings into gtest failure messages.
std::string S(const QString& s)
{
    return s.toStdString();
}

} // namespace

// The cases fix the expected rules. Symbols, arrows and bare numbers need no key, while any text
// with letters or Chinese does, a number with a unit included. Of the Latin words in Chinese text,
// only iPhone and Polling rate are reported here; Hz, G, Win, W, A, S, D and the program's name
// are not.
TEST(SkinTexts, TheRulesSeparateKeysSymbolsAndForeignWords)
{
    struct Case
    {
        const char* text;
        bool needsKey;
        const char* foreignInChinese; // joined with spaces
    };
    const Case cases[] = {
        {"✕", false, ""},
        {"1600", false, ""},
        {"←", false, ""},
        {"Lighting", true, "Lighting"},
        {"灯光", true, ""},
        {"1000 Hz", true, ""},
        {"2.4G", true, ""},
        {"锁定 Win 键", true, ""},
        {"W、A、S、D 与方向键互换", true, ""},
        {"Orvid Sync", true, ""},
        {"正在为 iPhone 充电", true, "iPhone"},
        {"Polling rate 回报率", true, "Polling rate"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // needsKey is the negation of NeedsNoKey, which is why the call is negated.
        EXPECT_EQ(!NeedsNoKey(text), c.needsKey) << c.text;
        EXPECT_EQ(ForeignWordsInChinese(text).join(QLatin1Char(' ')), QString::fromUtf8(c.foreignInChinese))
            << c.text;
    }
}

TEST(SkinTexts, EveryVisibleTextOfALayoutIsAKeyOfBothLanguages)
{
    const auto cn = Language("lan_cn.xml");
    const auto en = Language("lan_en.xml");
    ASSERT_FALSE(cn.isEmpty());
    ASSERT_FALSE(en.isEmpty());

    // Every .ui file under the skin folder at any depth, followed by the menu file.
    QStringList files;
    for (QDirIterator it(Skin(), {QStringLiteral("*.ui")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        files << it.next();
    files << QDir(Skin()).filePath(QStringLiteral("menu.xml"));
    // A known layout must be among the files found. Otherwise a wrong skin path would walk nothing
    // and the test would pass with nothing checked.
    ASSERT_TRUE(files.contains(QDir(Skin()).filePath(QStringLiteral("XML/DeviceXml/keyboarddevice.ui"))));
    int keys = 0;
    for (const QString& file : files) {
        for (const VisibleText& t : TextsOf(file)) {
            // Empty texts, and texts NeedsNoKey accepts such as ✕ or 1600, are neither counted nor
            // checked.
            if (t.text.isEmpty() || NeedsNoKey(t.text))
                continue;
            ++keys;
            EXPECT_TRUE(cn.contains(t.text))
                << S(t.where) << " shows \"" << S(t.text) << "\": not a key of lan_cn.xml";
            EXPECT_TRUE(en.contains(t.text))
                << S(t.where) << " shows \"" << S(t.text) << "\": not a key of lan_en.xml";
        }
    }
    // At least one text must have been checked, so an empty or unreadable skin cannot pass.
    EXPECT_GT(keys, 0);
}

TEST(SkinTexts, BothLanguagesHoldTheSameKeysAndChineseHasNoEnglishWord)
{
    const auto cn = Language("lan_cn.xml");
    const auto en = Language("lan_en.xml");
    for (auto it = cn.cbegin(); it != cn.cend(); ++it) {
        EXPECT_TRUE(en.contains(it.key())) << S(it.key()) << " is missing from lan_en.xml";
        EXPECT_FALSE(it.value().isEmpty()) << S(it.key()) << " has no Chinese text";
        // Keys accepted by IsLegendKey are exempt only from the foreign-word check. They are still
        // checked for presence in English and for non-empty Chinese text.
        if (!IsLegendKey(it.key())) {
            // The joined words are compared to an empty string, so a failure prints the words that
            // were found.
            EXPECT_EQ(ForeignWordsInChinese(it.value()).join(QLatin1Char(' ')).toStdString(), "")
                << S(it.key()) << ": \"" << S(it.value()) << "\"";
        }
    }
    // The second loop catches keys that exist only in the English file, which the first loop
    // cannot see.
    for (auto it = en.cbegin(); it != en.cend(); ++it) {
        EXPECT_TRUE(cn.contains(it.key())) << S(it.key()) << " is missing from lan_cn.xml";
        EXPECT_FALSE(it.value().isEmpty()) << S(it.key()) << " has no English text";
    }
}
