/*
 * Rescales a widget tree to a DPI by recording each widget's and layout's first-seen sizes,
 * margins and spacings in dynamic properties, and always scaling from those. ApplyDpiToTree visits
 * the root and every descendant widget. ScaleWidget handles sizes, button icons and, for widgets
 * placed without a layout, geometry; ScaleLayout then handles the widget's layout and its nested
 * layouts. ScaleStyleSheet scales the pixel lengths in style sheet text.
 */
#include "platform/ui_dpi.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLayout>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>

namespace orvid {
namespace {
constexpr const char* kBaseMin = "orvid_base_min";
constexpr const char* kBaseMax = "orvid_base_max";
constexpr const char* kBaseGeometry = "orvid_base_geometry";
constexpr const char* kBaseIcon = "orvid_base_icon";
constexpr const char* kBaseMargins = "orvid_base_margins";
constexpr const char* kBaseSpacing = "orvid_base_spacing";
constexpr const char* kBaseVSpacing = "orvid_base_vspacing";

int ScaleDim(int v, int dpi)
{
    // Zero, negative values and QWIDGETSIZE_MAX (no limit) pass through unchanged, and a scaled
    // value never exceeds that limit.
    if (v >= QWIDGETSIZE_MAX || v <= 0)
        return v;
    return std::min(ScaleByDpi(v, dpi), QWIDGETSIZE_MAX);
}

QSize ScaleSize(QSize s, int dpi)
{
    return {ScaleDim(s.width(), dpi), ScaleDim(s.height(), dpi)};
}

void ScaleLayout(QLayout* layout, int dpi)
{
    if (!layout)
        return;
    // Bases are recorded once, so applying one DPI after another scales the recorded values rather
    // than already scaled ones.
    if (!layout->property(kBaseMargins).isValid()) {
        const QMargins m = layout->contentsMargins();
        layout->setProperty(kBaseMargins, QVariantList{m.left(), m.top(), m.right(), m.bottom()});
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            layout->setProperty(kBaseSpacing, grid->horizontalSpacing());
            layout->setProperty(kBaseVSpacing, grid->verticalSpacing());
        } else {
            layout->setProperty(kBaseSpacing, layout->spacing());
        }
    }
    const QVariantList m = layout->property(kBaseMargins).toList();
    layout->setContentsMargins(ScaleByDpi(m[0].toInt(), dpi), ScaleByDpi(m[1].toInt(), dpi),
                               ScaleByDpi(m[2].toInt(), dpi), ScaleByDpi(m[3].toInt(), dpi));
    const int spacing = layout->property(kBaseSpacing).toInt();
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        const int vspacing = layout->property(kBaseVSpacing).toInt();
        // A negative spacing is kept as it is instead of being passed through ScaleByDpi.
        if (spacing >= 0)
            grid->setHorizontalSpacing(ScaleByDpi(spacing, dpi));
        if (vspacing >= 0)
            grid->setVerticalSpacing(ScaleByDpi(vspacing, dpi));
    } else if (spacing >= 0) {
        layout->setSpacing(ScaleByDpi(spacing, dpi));
    }
    // Widget items have no layout and give null, which the check at the top skips; their widgets
    // are scaled by ApplyDpiToTree instead.
    for (int i = 0; i < layout->count(); ++i)
        ScaleLayout(layout->itemAt(i)->layout(), dpi);
}

void ScaleWidget(QWidget* w, int dpi)
{
    if (!w->property(kBaseMin).isValid()) {
        w->setProperty(kBaseMin, w->minimumSize());
        w->setProperty(kBaseMax, w->maximumSize());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setProperty(kBaseIcon, button->iconSize());
        // Only widgets placed by hand, under a parent without a layout, keep a base geometry; a
        // layout positions the rest.
        if (!w->isWindow() && w->parentWidget() && !w->parentWidget()->layout())
            w->setProperty(kBaseGeometry, w->geometry());
    }
    w->setMinimumSize(ScaleSize(w->property(kBaseMin).toSize(), dpi));
    w->setMaximumSize(ScaleSize(w->property(kBaseMax).toSize(), dpi));
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setIconSize(ScaleSize(button->property(kBaseIcon).toSize(), dpi));
    const QVariant g = w->property(kBaseGeometry);
    if (g.isValid()) {
        const QRect r = g.toRect();
        // The position goes straight through ScaleByDpi, while width and height keep ScaleDim's
        // unlimited and zero cases.
        w->setGeometry(ScaleByDpi(r.x(), dpi), ScaleByDpi(r.y(), dpi), ScaleDim(r.width(), dpi),
                       ScaleDim(r.height(), dpi));
    }
    ScaleLayout(w->layout(), dpi);
}
} // namespace

bool IsAcceptedDpi(int dpi)
{
    return std::find(std::begin(kAcceptedDpis), std::end(kAcceptedDpis), dpi) != std::end(kAcceptedDpis);
}

void ApplyDpiToTree(QWidget* root, int dpi)
{
    if (!root)
        return;
    ScaleWidget(root, dpi);
    for (QWidget* w : root->findChildren<QWidget*>())
        ScaleWidget(w, dpi);
}

QString ScaleStyleSheet(const QString& qss, int dpi)
{
    if (dpi == 96)
        return qss;
    static const QRegularExpression px(QStringLiteral("(\\d+)px"));
    QString out;
    qsizetype last = 0;
    auto it = px.globalMatch(qss);
    while (it.hasNext()) {
        const auto m = it.next();
        // Text between matches is copied unchanged. For example, in "margin: 4px 10px" both
        // numbers are scaled, and each keeps its px.
        out += qss.mid(last, m.capturedStart() - last);
        out += QString::number(ScaleByDpi(m.captured(1).toInt(), dpi)) + QStringLiteral("px");
        last = m.capturedEnd();
    }
    out += qss.mid(last);
    return out;
}

} // namespace orvid
