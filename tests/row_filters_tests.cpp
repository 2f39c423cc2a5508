// Which rows the filters show, without a window: the combination rule, names that come late or
// never, the viewer's own rows, and what the menu calls each filter.
#include "support/process.h"
#include "viewer/filter_menu.h"
#include "viewer/program_names.h"
#include "viewer/row_filters.h"
#include "viewer/window_facts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using forms::RowVerdict;

constexpr std::uint32_t kNotepad = 7;  // a process, in ProgramNames
constexpr std::uint32_t kNotepad2 = 8; // another process of the same program
constexpr std::uint32_t kCalc = 9;

FilteredRow Row(std::size_t index, const wchar_t *className, std::uint32_t process,
                const wchar_t *program, bool pending = false, bool own = false) {
    return {index, className, process, own, program, pending};
}

Filter ShowOnlyProgram(const wchar_t *name) {
    return {FilterKind::ShowOnlyProgram, name, ProgramNames::kUnknown, 0, 0};
}
Filter HideProgram(const wchar_t *name) {
    return {FilterKind::HideProgram, name, ProgramNames::kUnknown, 0, 0};
}
Filter HideProcess(std::uint32_t process) {
    return {FilterKind::HideProcess, L"", process, 1234, 0};
}
Filter ShowOnlyProcess(std::uint32_t process) {
    return {FilterKind::ShowOnlyProcess, L"", process, 1234, 0};
}
Filter HideClass(const wchar_t *name) {
    return {FilterKind::HideClass, name, ProgramNames::kUnknown, 0, 0};
}
Filter HideRowsSoFar(std::size_t rows) {
    return {FilterKind::HideRowsSoFar, L"", ProgramNames::kUnknown, 0, rows};
}

// The menu's row: a Button of calc.exe.
MenuRow CalcButton() {
    MenuRow row;
    row.present = true;
    row.program = L"calc.exe";
    row.process = kCalc;
    row.processId = 1234;
    row.className = L"Button";
    return row;
}

// The user's filters, with the default one on as at the start.
RowFilters With(const std::vector<Filter> &filters) {
    RowFilters on;
    for (const Filter &filter : filters)
        EXPECT_TRUE(on.Add(filter));
    return on;
}

} // namespace

TEST(RowFiltersTest, ARowIsShownWhenItMatchesEveryShowOnlyAndNoHide) {
    const FilteredRow notepadEdit = Row(10, L"Edit", kNotepad, L"notepad.exe");
    const FilteredRow otherNotepad = Row(11, L"Edit", kNotepad2, L"NOTEPAD.EXE");
    const FilteredRow calcButton = Row(12, L"Button", kCalc, L"calc.exe");
    struct Case {
        const char *name;
        std::vector<Filter> filters;
        RowVerdict notepadEdit, otherNotepad, calcButton;
    };
    const RowVerdict S = RowVerdict::Shown, H = RowVerdict::Hidden;
    const Case cases[] = {
        {"none but the default", {}, S, S, S},
        {"show only a program, of any case", {ShowOnlyProgram(L"Notepad.exe")}, S, S, H},
        {"hide a program", {HideProgram(L"notepad.exe")}, H, H, S},
        {"hide one process of it", {HideProcess(kNotepad)}, H, S, S},
        {"show only one process", {ShowOnlyProcess(kNotepad2)}, H, S, H},
        {"hide a class, of any case", {HideClass(L"EDIT")}, H, H, S},
        {"hide rows so far", {HideRowsSoFar(12)}, H, H, S},
        {"show only a program, less a class",
         {ShowOnlyProgram(L"notepad.exe"), HideClass(L"x")},
         S,
         S,
         H},
        {"show only a program and one of its processes",
         {ShowOnlyProgram(L"notepad.exe"), ShowOnlyProcess(kNotepad)},
         S,
         H,
         H},
        {"show only two programs: no row is both",
         {ShowOnlyProgram(L"notepad.exe"), ShowOnlyProgram(L"calc.exe")},
         H,
         H,
         H},
        {"a hide beats a show only",
         {ShowOnlyProgram(L"notepad.exe"), HideProcess(kNotepad2)},
         S,
         H,
         H},
    };
    for (const Case &c : cases) {
        const RowFilters filters = With(c.filters);
        EXPECT_EQ(filters.Verdict(notepadEdit), c.notepadEdit) << c.name;
        EXPECT_EQ(filters.Verdict(otherNotepad), c.otherNotepad) << c.name;
        EXPECT_EQ(filters.Verdict(calcButton), c.calcButton) << c.name;
    }
}

TEST(RowFiltersTest, ANameThatMayStillComeWaitsForItAndARowThatNeverGetsOneIsNoProgramsOwn) {
    const FilteredRow pending = Row(3, L"Edit", kNotepad, L"", true);
    const FilteredRow nameless = Row(4, L"Edit", kNotepad, L"");
    const FilteredRow unknownProcess = Row(5, L"Edit", ProgramNames::kUnknown, L"");
    EXPECT_EQ(With({}).Verdict(pending), RowVerdict::Shown) << "no name filter: no wait";
    EXPECT_EQ(With({HideClass(L"Button")}).Verdict(pending), RowVerdict::Shown);
    EXPECT_EQ(With({HideProgram(L"calc.exe")}).Verdict(pending), RowVerdict::Undecided);
    EXPECT_EQ(With({ShowOnlyProgram(L"calc.exe")}).Verdict(pending), RowVerdict::Undecided);
    // Not known to be the program shown only, nor the one hidden.
    EXPECT_EQ(With({ShowOnlyProgram(L"calc.exe")}).Verdict(nameless), RowVerdict::Hidden);
    EXPECT_EQ(With({HideProgram(L"calc.exe")}).Verdict(nameless), RowVerdict::Shown);
    EXPECT_EQ(With({HideProgram(L"calc.exe"), HideClass(L"edit")}).Verdict(nameless),
              RowVerdict::Hidden);
    EXPECT_EQ(With({HideProcess(kNotepad)}).Verdict(nameless), RowVerdict::Hidden);
    EXPECT_EQ(With({HideProcess(kNotepad)}).Verdict(unknownProcess), RowVerdict::Shown);
    EXPECT_EQ(With({ShowOnlyProcess(kNotepad)}).Verdict(unknownProcess), RowVerdict::Hidden);
}

TEST(RowFiltersTest, TheViewersOwnRowsAreHiddenUncountedUntilTheDefaultFilterIsTakenAway) {
    const FilteredRow own = Row(0, L"#32768", kCalc, L"Velloran.exe", false, true);
    RowFilters filters;
    ASSERT_EQ(filters.Count(), 1u) << "on at the start";
    EXPECT_TRUE(filters.AnyOn());
    EXPECT_EQ(filters.Verdict(own), RowVerdict::Uncounted);
    EXPECT_EQ(filters.Verdict(Row(1, L"#32768", kNotepad, L"notepad.exe")), RowVerdict::Shown);
    ASSERT_TRUE(filters.Add(HideClass(L"#32768")));
    EXPECT_EQ(filters.Verdict(own), RowVerdict::Uncounted) << "never counted while it is on";
    EXPECT_FALSE(filters.Add(HideClass(L"#32768"))) << "on already";
    filters.Remove(0);
    EXPECT_EQ(filters.Verdict(own), RowVerdict::Hidden);
    filters.RemoveAll();
    EXPECT_FALSE(filters.AnyOn());
    EXPECT_EQ(filters.Verdict(own), RowVerdict::Shown);
    for (std::size_t i = 0; i < RowFilters::kMaxFilters; ++i)
        EXPECT_TRUE(filters.Add(HideClass(std::to_wstring(i).c_str())));
    EXPECT_FALSE(filters.Add(HideClass(L"more"))) << "no more than it can list";
}

TEST(RowFiltersTest, TheMenuNamesEachFilterWithOtherProgramsNamesShownAsTheyAre) {
    struct Case {
        Filter filter;
        const wchar_t *text;
    };
    const Case cases[] = {
        {ShowOnlyProgram(L"notepad.exe"), L"Show only notepad.exe"},
        {HideProgram(L"a&b.exe"), L"Hide a&&b.exe"},
        {HideProcess(kNotepad), L"Hide process 1234"},
        {ShowOnlyProcess(kNotepad), L"Show only process 1234"},
        {HideClass(L"tab\there"), L"Hide class tab here"},
        {HideRowsSoFar(1), L"Hide the first 1 row"},
        {HideRowsSoFar(5000), L"Hide the first 5000 rows"},
        {{FilterKind::OwnWindows, L"", 0, 0, 0}, L"Hide the viewer's own windows"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RowFilters::MenuText(c.filter), c.text);
}

TEST(RowFiltersTest, HideProcessHidesThatVeryProcessNotAnotherHolderOfItsNumber) {
    // As the program names see rows: one of the process while it runs, one read before it was
    // made (an earlier holder of the number) and one read after it ended (a later holder).
    using testing_support::ChildProcess;
    ProgramNames names(100);
    ChildProcess helper = ChildProcess::Start(L"test_helper.exe", L"hold FilterNumber 20000");
    ASSERT_TRUE(helper.Running());
    const DWORD id = helper.Id();
    FILETIME created, exited, kernel, user;
    ASSERT_TRUE(GetProcessTimes(helper.Handle(), &created, &exited, &kernel, &user));
    const std::uint64_t createdAt =
        (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    const std::uint32_t itself = names.Find(id, UtcNow());
    ASSERT_NE(itself, ProgramNames::kUnknown);
    const std::uint32_t earlier = names.Find(id, createdAt - 1);
    helper.Kill();
    helper.Wait(5000);
    helper = ChildProcess();
    names.LookUp(10000); // lets go of it
    const std::uint32_t later = names.Find(id, UtcNow() + 1);

    RowFilters filters;
    ASSERT_TRUE(filters.Add({FilterKind::HideProcess, L"", itself, id, 0}));
    EXPECT_EQ(filters.Verdict(Row(0, L"Edit", itself, names.Name(itself))), RowVerdict::Hidden);
    EXPECT_EQ(filters.Verdict(Row(1, L"Edit", earlier, names.Name(earlier))), RowVerdict::Shown);
    EXPECT_EQ(filters.Verdict(Row(2, L"Edit", later, names.Name(later))), RowVerdict::Shown);
}

TEST(RowFiltersTest, HideRowsSoFarReplacesTheOneBeforeAndAFullTableDimsWhatItCannotTake) {
    // Used again and again, as a user starts the list afresh: one filter, the latest.
    RowFilters filters;
    for (std::size_t rows = 1; rows <= 40; ++rows)
        ASSERT_TRUE(filters.Add(HideRowsSoFar(rows * 10))) << rows;
    EXPECT_EQ(filters.Count(), 2u) << "the viewer's own filter and the latest rows so far";
    EXPECT_EQ(filters.Verdict(Row(399, L"A", kCalc, L"calc.exe")), RowVerdict::Hidden);
    EXPECT_EQ(filters.Verdict(Row(400, L"A", kCalc, L"calc.exe")), RowVerdict::Shown);
    EXPECT_FALSE(filters.Add(HideRowsSoFar(400))) << "no new row since: nothing changes";
    EXPECT_TRUE(filters.Add(HideClass(L"Other"))) << "room is left for other filters";

    // A full table: the menu dims every choice but the one that replaces.
    while (filters.Count() < RowFilters::kMaxFilters)
        ASSERT_TRUE(filters.Add(HideClass(std::to_wstring(filters.Count()).c_str())));
    EXPECT_FALSE(filters.Add(HideClass(L"OneMore")));
    EXPECT_TRUE(filters.Add(HideRowsSoFar(500)));
    const MenuRow row = CalcButton();
    HMENU menu = CreatePopupMenu();
    AddFilterChoices(menu, 100, filters, row, 600);
    int dimmed = 0, offered = 0;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        const bool grayed =
            (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
        if (std::wstring(text).rfind(L"Hide", 0) == 0 ||
            std::wstring(text).rfind(L"Show only", 0) == 0) {
            ++offered;
            dimmed += grayed ? 1 : 0;
            EXPECT_EQ(grayed, std::wstring(text) != L"Hide rows so far")
                << testing::PrintToString(std::wstring(text));
        }
    }
    EXPECT_EQ(offered, 6);
    EXPECT_EQ(dimmed, 5);
    DestroyMenu(menu);
}

TEST(FilterMenuTest, ShowAllRowsKeepsTheViewersOwnFilterWhichFiltersTakesAwayAndPutsBack) {
    const MenuRow row = CalcButton();
    constexpr UINT kFirst = 100;
    const auto menuOf = [&](const RowFilters &filters) {
        HMENU menu = CreatePopupMenu();
        AddFilterChoices(menu, kFirst, filters, row, 10);
        return menu;
    };
    // The command and check of the item `text` of `menu`, or of its "Filters" submenu.
    const auto item = [](HMENU menu, const std::wstring &text, bool &checked) -> int {
        for (HMENU in : {menu, GetSubMenu(menu, GetMenuItemCount(menu) - 1)}) {
            for (int i = 0; i < GetMenuItemCount(in); ++i) {
                wchar_t label[96] = {};
                GetMenuStringW(in, static_cast<UINT>(i), label, 96, MF_BYPOSITION);
                if (text != label)
                    continue;
                checked = (GetMenuState(in, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0;
                return static_cast<int>(GetMenuItemID(in, i) - kFirst);
            }
        }
        return -1;
    };
    RowFilters filters;
    bool checked = false;
    // A choice that is on is offered checked, and choosing it takes it away.
    HMENU menu = menuOf(filters);
    const int showOnly = item(menu, L"Show only calc.exe", checked);
    DestroyMenu(menu);
    ASSERT_GE(showOnly, 0);
    EXPECT_FALSE(checked);
    ASSERT_TRUE(ApplyFilterChoice(static_cast<UINT>(showOnly), filters, row, 10));
    menu = menuOf(filters);
    EXPECT_EQ(item(menu, L"Show only calc.exe", checked), showOnly);
    EXPECT_TRUE(checked);
    const int showAll = item(menu, L"Show all rows", checked);
    DestroyMenu(menu);
    ASSERT_TRUE(ApplyFilterChoice(static_cast<UINT>(showOnly), filters, row, 10));
    EXPECT_EQ(filters.Count(), 1u) << "taken away";
    // Show all rows takes away the user's filters, not the one on the viewer's own windows.
    ASSERT_TRUE(filters.Add(HideClass(L"Edit")));
    ASSERT_TRUE(ApplyFilterChoice(static_cast<UINT>(showAll), filters, row, 10));
    EXPECT_TRUE(filters.OwnWindowsOn());
    EXPECT_EQ(filters.Count(), 1u);
    EXPECT_FALSE(ApplyFilterChoice(static_cast<UINT>(showAll), filters, row, 10)) << "dimmed";
    // "Filters" takes the viewer's own filter away, and offers it back unchecked.
    const std::wstring own = L"Hide the viewer's own windows";
    menu = menuOf(filters);
    const int ownOff = item(menu, own, checked);
    DestroyMenu(menu);
    EXPECT_TRUE(checked);
    ASSERT_TRUE(ApplyFilterChoice(static_cast<UINT>(ownOff), filters, row, 10));
    EXPECT_FALSE(filters.OwnWindowsOn());
    menu = menuOf(filters);
    const int ownBack = item(menu, own, checked);
    DestroyMenu(menu);
    ASSERT_GE(ownBack, 0);
    EXPECT_FALSE(checked);
    ASSERT_TRUE(ApplyFilterChoice(static_cast<UINT>(ownBack), filters, row, 10));
    EXPECT_TRUE(filters.OwnWindowsOn());
}
