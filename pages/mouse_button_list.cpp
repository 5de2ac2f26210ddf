/*
 * Fills a list widget with rows of two fixed-width labels, the button's name and its function,
 * each cut with an ellipsis to its current width. Show grows the list to the number of rows given
 * but never shrinks it. Rows are found again through the labels' object names, so TitleOf and
 * FunctionOf return the full texts kept in the labels, not the cut text that is drawn.
 */
#include "pages/mouse_button_list.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QListWidget>

#include <algorithm>

namespace orvid {

namespace {

constexpr const char* kTitleName = "mouse_button_title";
constexpr const char* kFunctionName = "mouse_button_function";

// A label that cuts its text with an ellipsis at its end when the text is wider than it.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    void SetFullText(const QString& text)
    {
        m_full = text;
        Elide();
    }
    QString FullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        Elide();
    }

private:
    void Elide()
    {
        // Elision always starts again from the kept full text, so widening the label brings back
        // text that an earlier, narrower size had cut.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(width(), 1)));
        // The tooltip carries the full text only when something was cut; an uncut label has no
        // tooltip.
        setToolTip(text() == m_full ? QString() : m_full);
    }
    QString m_full;
};

QWidget* MakeRow(QListWidget* list)
{
    auto* row = new QWidget(list);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(4, 0, 4, 0);
    box->setSpacing(4);
    auto* title = new ElidedLabel(row);
    title->setObjectName(QString::fromLatin1(kTitleName));
    title->setFixedWidth(MouseButtonList::kTitleWidth);
    // The alpha byte is masked off and the rest is written as six hex digits, so kFunctionColour
    // 0xFF0099FF becomes "color: #0099ff;".
    title->setStyleSheet(QStringLiteral("color: #%1;").arg(MouseButtonList::kTitleColour & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    auto* function = new ElidedLabel(row);
    function->setObjectName(QString::fromLatin1(kFunctionName));
    function->setFixedWidth(MouseButtonList::kFunctionWidth);
    function->setStyleSheet(
        QStringLiteral("color: #%1;").arg(MouseButtonList::kFunctionColour & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    box->addWidget(title);
    box->addWidget(function);
    box->addStretch(1);
    return row;
}

ElidedLabel* Label(QListWidget* list, int row, const char* name)
{
    if (!list || row < 0 || row >= list->count()) {
        return nullptr;
    }
    QWidget* w = list->itemWidget(list->item(row));
    // The cast holds because MakeRow created both named labels as ElidedLabel.
    return w ? static_cast<ElidedLabel*>(w->findChild<QLabel*>(QString::fromLatin1(name))) : nullptr;
}

} // namespace

void MouseButtonList::Show(QListWidget* list, const std::vector<MouseButtonListRow>& rows)
{
    if (!list) {
        return;
    }
    // Only missing rows are created. Existing rows and their widgets are reused, and rows beyond
    // rows.size() keep their old texts.
    while (list->count() < int(rows.size())) {
        auto* item = new QListWidgetItem(list);
        item->setSizeHint(QSize(kTitleWidth + kFunctionWidth, kRowHeight));
        // Rows are enabled but not selectable, so clicking a row does not highlight it.
        item->setFlags(Qt::ItemIsEnabled);
        list->setItemWidget(item, MakeRow(list));
    }
    for (int n = 0; n < int(rows.size()); ++n) {
        const MouseButtonListRow& r = rows[size_t(n)];
        if (ElidedLabel* title = Label(list, n, kTitleName)) {
            title->SetFullText(r.title);
        }
        if (ElidedLabel* function = Label(list, n, kFunctionName)) {
            function->SetFullText(r.function);
        }
        list->item(n)->setHidden(!r.visible);
        // The accessible text joins both full texts as "title: function", so a screen reader gets
        // what an ellipsis may hide.
        list->item(n)->setData(Qt::AccessibleTextRole, r.title + QStringLiteral(": ") + r.function);
    }
}

QString MouseButtonList::TitleOf(QListWidget* list, int row)
{
    ElidedLabel* label = Label(list, row, kTitleName);
    return label ? label->FullText() : QString();
}

QString MouseButtonList::FunctionOf(QListWidget* list, int row)
{
    ElidedLabel* label = Label(list, row, kFunctionName);
    return label ? label->FullText() : QString();
}

} // namespace orvid
