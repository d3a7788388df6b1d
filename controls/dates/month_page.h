// MonthPage: the drop-down month page shared by the Arabic and English twins, and the painting
// procedures FillMonthPage, FillMonthMenu and HighlightDay.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QList>
#include <array>

class QLineEdit;

namespace dates {

// One month of the date's calendar as 42 day cells, with month and year stepping, menus, today and
// the choice of a day. The page has no date of its own: it reads and writes the date box's three boxes
// (txt_Y, txt_M, txt_D), so every step shows at once in the box.
class MonthPage : public platform::ui::Form
{
    Q_OBJECT
public:
    // The date box's boxes; set before the page is shown.
    QLineEdit* txt_Y = nullptr;
    QLineEdit* txt_M = nullptr;
    QLineEdit* txt_D = nullptr;

    bool isEnglish() const { return m_english; }

    // ---- user actions, as the page's controls raise them
    void preMonth();
    void nextMonth();
    void preYear();
    void nextYear();
    void chooseMonth(int item); // MnuMonths item 1..12
    void chooseYear(int item);  // MnuYears item 1..11
    void prepareYearMenu();     // the captions of MnuYears around the year box's year
    void todayCommand();
    void closePage();
    // A click and a double click on day cell 1..42 (disabled cells take none).
    void clickDay(int cell);
    void dblClickDay(int cell);

    // The cell index (1..42) that HighlightDay marked last, 0 before any.
    int markedCell() const { return m_markedCell; }

    platform::ui::PictureBox* Picture2;
    platform::ui::CommandButton* lblPreMonth;
    platform::ui::Label* lblMonth;
    platform::ui::CommandButton* lblNextMonth;
    platform::ui::CommandButton* lblPreYear;
    platform::ui::Label* lblYear;
    platform::ui::CommandButton* lblNextYear;
    platform::ui::CommandButton* lblClose;
    std::array<platform::ui::Label*, 7> lblDayName{};
    std::array<platform::ui::Label*, 43> lblDay{}; // 1..42; [0] unused
    platform::ui::Shape* Shape1;
    platform::ui::Label* lblToday;
    platform::ui::Menu* MnuMonth;
    std::array<platform::ui::Menu*, 13> MnuMonths{}; // 1..12
    platform::ui::Menu* MnuYear;
    std::array<platform::ui::Menu*, 12> MnuYears{}; // 1..11

    // Left and top of cell i (1..42) within Picture2, in twips.
    static double cellLeft(int cell) { return 3210 - 525 * ((cell - 1) % 7); }
    static double cellTop(int cell) { return 615 + 255 * ((cell - 1) / 7); }

protected:
    MonthPage(const QString& name, bool english);
    void onLoad() override;
    void onActivate() override;
    void onKeyDown(int& keyCode, int shift) override;
    // The twins choose a day differently: the Arabic page on a click, the English on a double click.
    virtual void dayClicked(int cell) = 0;
    virtual void dayDoubleClicked(int cell) = 0;
    void markAndClose(int cell);

private:
    friend void HighlightDay(int16_t& cell, MonthPage& page);
    void paintFromBoxes();
    void fitDayNames();
    void popupUnder(platform::ui::Label* label, platform::ui::Menu* menu, platform::ui::Menu* defaultItem);
    bool m_english;
    int m_markedCell = 0;
};

// Paints the page for Y/M/D and writes the three boxes. A part of 0 becomes today's (in the calendar
// setting in force) and a day beyond the month's length is lowered to it, in the caller's variables.
void FillMonthPage(MonthPage& page, int16_t& Y, int16_t& M, int16_t& D);
// The twelve month names of the year's calendar into MnuMonths; a year of 0 does nothing.
void FillMonthMenu(int16_t year, MonthPage& page);
// Marks cell k (1..42) as the chosen day and writes its number into the day box when it differs.
void HighlightDay(int16_t& cell, MonthPage& page);

} // namespace dates
