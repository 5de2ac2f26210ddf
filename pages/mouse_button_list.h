// The mouse page's list of its buttons ("device_setkeyinfo_list"): one row per button, its name in
// white and what it does now in blue, cut with an ellipsis where it is too long. Rows are added as
// the buttons need them and kept; a row whose button is hidden is hidden too.
#pragma once

#include <QString>

#include <vector>

class QListWidget;

namespace orvid {

struct MouseButtonListRow
{
    QString title;    // the button's name
    QString function; // what it does now
    bool visible = true;
};

class MouseButtonList
{
public:
    static constexpr int kRowHeight = 25;
    static constexpr int kTitleWidth = 200;
    static constexpr int kFunctionWidth = 180;
    static constexpr unsigned kTitleColour = 0xFFFFFFFFu;
    static constexpr unsigned kFunctionColour = 0xFF0099FFu;

    // Row n of the list shows rows[n]; rows beyond are left as they were.
    static void Show(QListWidget* list, const std::vector<MouseButtonListRow>& rows);
    // The full texts of row n (empty when the list has no such row).
    static QString TitleOf(QListWidget* list, int row);
    static QString FunctionOf(QListWidget* list, int row);
};

} // namespace orvid
