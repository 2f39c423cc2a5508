// Our form layer in this process, with the viewer's own window resource: the settings of the
// form that no other program can read (its place, font and colour), and the limits of its list.
#include "forms/form.h"
#include "forms/row_store.h"
#include "support/test_windows.h"
#include "support/viewer_driver.h"
#include "viewer/form1.h"
#include "viewer/form1_resource.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The viewer's form with one of its buttons, as the viewer makes it.
class ProbeForm : public forms::TForm {
public:
    ProbeForm() : TForm(kForm1Resource) { button = AddButton(kButton1Resource, nullptr); }
    forms::TButton *button;
};

} // namespace

TEST(Form1Resource, MainFormIsCentredInItsFontAndColour) {
    ProbeForm form;
    ASSERT_TRUE(form.CreateHandle(true, true));
    HWND window = form.Handle();

    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2)
        << "centred, not at the resource's Left 391";
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2)
        << "centred, not at the resource's Top 193";

    const auto font =
        reinterpret_cast<HFONT>(SendMessageW(form.button->Handle(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr) << "children take the form's font";
    LOGFONTW logFont{};
    ASSERT_EQ(GetObjectW(font, sizeof(logFont), &logFont), static_cast<int>(sizeof(logFont)));
    EXPECT_STREQ(logFont.lfFaceName, L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF");
    EXPECT_EQ(logFont.lfHeight, -12);
    EXPECT_EQ(logFont.lfCharSet, SHIFTJIS_CHARSET);

    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND)),
              GetSysColorBrush(COLOR_BTNFACE))
        << "clBtnFace";
    form.DestroyHandle();
}

TEST(RowStoreLimits, RefusesPastItsLimitsAndKeepsWhatItHas) {
    forms::RowStore store(2);
    ASSERT_TRUE(store.Append().has_value());
    EXPECT_TRUE(store.SetCaption(0, L"first"));
    EXPECT_FALSE(store.SetCaption(1, L"no such row")) << "past the rows";
    EXPECT_FALSE(store.SetSubItem(5, L"no such row"));
    ASSERT_TRUE(store.Append().has_value());
    EXPECT_FALSE(store.Append().has_value()) << "past the row limit";
    EXPECT_TRUE(store.Full());
    EXPECT_EQ(store.Count(), 2u);

    // Captions edited over and over: the text budget of two rows runs out, the rows stay.
    const std::wstring longText(30000, L'x');
    int stored = 0;
    while (stored < 100 && store.SetCaption(1, longText))
        ++stored;
    EXPECT_LT(stored, 100) << "edits are bounded";
    EXPECT_STREQ(store.Caption(0), L"first");
    EXPECT_EQ(std::wstring(store.Caption(1)), longText);
}

namespace {

class ListForm : public forms::TForm {
public:
    ListForm() : TForm(kForm1Resource) { list = AddListView(kListView1Resource); }
    forms::TListView *list;
};

LRESULT SendLabelEdit(forms::TListView &list, UINT code, int index, const wchar_t *text) {
    NMLVDISPINFOW edit{};
    edit.hdr.hwndFrom = list.Handle();
    edit.hdr.code = code;
    edit.item.iItem = index;
    edit.item.pszText = const_cast<wchar_t *>(text);
    return list.Notify(&edit.hdr);
}

} // namespace

TEST(ListViewIndexes, LabelEditsOfItemsWithoutARowAreRefused) {
    // Another program can raise the control's count and ask it to edit any item.
    ListForm form;
    ASSERT_TRUE(form.CreateHandle(true, false));
    forms::TListView &list = *form.list;
    list.SetViewStyle(forms::TViewStyle::vsReport);
    list.Columns.Add();
    ASSERT_TRUE(list.Items.Add().has_value());
    list.Items.Item(0).SetCaption(L"row");
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return SendMessageW(list.Handle(), LVM_GETITEMCOUNT, 0, 0) == 1; }, 2000));
    SendMessageW(list.Handle(), LVM_SETITEMCOUNT, 50, 0);
    struct Case {
        UINT code;
        int index;
        LRESULT result;
    };
    const Case cases[] = {
        {LVN_BEGINLABELEDITW, 0, FALSE},                               // a row: the edit may begin
        {LVN_BEGINLABELEDITW, 20, TRUE},                               // no row: cancelled
        {LVN_ENDLABELEDITW, 20, FALSE},                                // no row: refused
        {LVN_ENDLABELEDITW, -1, FALSE},  {LVN_ENDLABELEDITW, 0, TRUE}, // a row: kept
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " at " + std::to_string(c.index));
        EXPECT_EQ(SendLabelEdit(list, c.code, c.index, L"edited"), c.result);
    }
    EXPECT_EQ(list.Items.Count(), 1u);
    EXPECT_EQ(list.Items.Item(0).Caption(), L"edited");
    form.DestroyHandle();
}

TEST(Form1ListLimit, AFullListKeepsItsRowsAndSaysSo) {
    // The viewer with a list of three rows at most.
    TForm1 form(3);
    ASSERT_TRUE(form.CreateHandle(true, false));
    std::vector<std::unique_ptr<testing_support::TestWindow>> windows;
    for (int i = 0; i < 5; ++i) {
        windows.push_back(std::make_unique<testing_support::TestWindow>(
            L"Limited" + std::to_wstring(i), L"title"));
        PostMessageW(form.Handle(), WM_APP + 1, windows.back()->AsWParam(), 0);
    }
    const auto caption = [&] {
        wchar_t text[128] = {};
        GetWindowTextW(form.Handle(), text, 128);
        return std::wstring(text);
    };
    // Handles the reports until the fourth is refused and the list is brought up to date.
    testing_support::WaitUntil(
        [&] {
            return caption().find(L"list full") != std::wstring::npos &&
                   SendMessageW(form.ListView1->Handle(), LVM_GETITEMCOUNT, 0, 0) == 3;
        },
        3000);
    ASSERT_EQ(form.ListView1->Items.Count(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(form.ListView1->Items.Item(i).Caption(), L"Limited" + std::to_wstring(i));
    EXPECT_EQ(SendMessageW(form.ListView1->Handle(), LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_NE(caption().find(L"list full"), std::wstring::npos) << caption();
    form.DestroyHandle();
}
