// The layout check of the window pictures: every shown control inside its container, none overlapping
// another shown control beside it, and every caption, button text and grid title fitting its control
// by the metrics of its font; on every tab page of the window.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/form.h"

#include <QAbstractButton>
#include <algorithm>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRectF>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace testkit {

inline QRectF rectOf(platform::ui::Control* c)
{
    return QRectF(c->left(), c->top(), c->width(), c->height());
}

namespace layout_detail {

inline std::string where(platform::ui::Form& w, platform::ui::Control* c)
{
    QString name = c->name();
    if (c->isArrayItem()) name += QStringLiteral("(%1)").arg(c->index());
    return (w.name() + QStringLiteral(": ") + name).toStdString();
}

inline bool shownInModel(platform::ui::Control* c)
{
    for (platform::ui::Control* x = c; x; x = x->container())
        if (!x->visible()) return false;
    return c->hasPosition();
}

// Drawn on the window itself: a shown control whose widget the window would show as it stands.
inline bool shownOn(platform::ui::Form& w, platform::ui::Control* c)
{
    if (!shownInModel(c) || !c->widget()) return false;
    return c->widget()->isVisibleTo(&w);
}

inline QString plainCaption(QString text)
{
    // "&&" is an ampersand, a single "&" marks the access key and takes no room.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The room a text takes in a control of that width: its width on one line, or its height wrapped.
inline QSize textSize(const QFontMetrics& fm, const QString& text, int wrapWidth = -1)
{
    if (wrapWidth > 0) return fm.boundingRect(QRect(0, 0, wrapWidth, 100000), Qt::TextWordWrap, text).size();
    return fm.boundingRect(QRect(0, 0, 100000, 100000), 0, text).size();
}

// A line's height counts its leading and the room of the tallest glyphs of the font; a box up to a
// third of a line lower still shows every letter of it whole.
inline int slack(const QFontMetrics& fm)
{
    return fm.height() / 3;
}

// A line is drawn across what it separates. A control that lies wholly on another and is drawn over
// it (a drawing, a tab strip with the window's frames on it, a panel raised over a page while it
// works) shows whole, as a frame's own controls do.
inline bool holds(platform::ui::Control* under, platform::ui::Control* over)
{
    if (under->kind() == QLatin1String("Line")) return true;
    QWidget* u = under->widget();
    QWidget* o = over->widget();
    if (!u->geometry().contains(o->geometry())) return false;
    const QObjectList& order = u->parentWidget()->children();
    return order.indexOf(o) > order.indexOf(u);
}

// Twips round to pixels one way or the other: rectangles meeting on a pixel are neighbours.
inline bool overlap(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.width() > 1 && common.height() > 1;
}

inline void expectTextFits(platform::ui::Form& w, platform::ui::Control* c)
{
    QWidget* wd = c->widget();
    const QFontMetrics fm = wd->fontMetrics();
    const std::string at = where(w, c);
    if (auto* label = qobject_cast<QLabel*>(wd)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return;
        const QRect room = label->contentsRect();
        const QString text = label->text();
        const QSize need = label->wordWrap() ? textSize(fm, text, room.width()) : textSize(fm, text);
        EXPECT_LE(need.width(), room.width()) << at << " \"" << text.toStdString() << "\" is cut at the side";
        EXPECT_LE(need.height(), room.height() + slack(fm)) << at << " \"" << text.toStdString() << "\" is cut in height";
        return;
    }
    if (auto* box = qobject_cast<QGroupBox*>(wd)) {
        const QString title = plainCaption(box->title());
        if (title.isEmpty()) return;
        EXPECT_LE(fm.horizontalAdvance(title) + 8, wd->width()) << at << " title \"" << title.toStdString() << "\"";
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(wd);
    if (!button) return;
    const QString text = plainCaption(button->text());
    if (text.isEmpty()) return;
    const QSize need = textSize(fm, text);
    int extra = 0;
    if (qobject_cast<QCheckBox*>(wd))
        extra = wd->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, wd) +
                wd->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, wd);
    else if (qobject_cast<QRadioButton*>(wd))
        extra = wd->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, wd) +
                wd->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, wd);
    else
        extra = 2; // the button's frame on both sides
    if (!button->icon().isNull()) extra += button->iconSize().width() + 4;
    EXPECT_LE(need.width() + extra, wd->width()) << at << " \"" << text.toStdString() << "\" is cut at the side";
    EXPECT_LE(need.height(), wd->height() + slack(fm)) << at << " \"" << text.toStdString() << "\" is cut in height";
}

inline void expectTabsFit(platform::ui::Form& w, platform::ui::Control* c, QTabBar* bar)
{
    const QFontMetrics fm = bar->fontMetrics();
    for (int t = 0; t < bar->count(); ++t) {
        if (!bar->isTabVisible(t)) continue;
        const QString text = plainCaption(bar->tabText(t));
        const QRect r = bar->tabRect(t);
        EXPECT_LE(fm.horizontalAdvance(text) + 4, r.width())
            << where(w, c) << " tab \"" << text.toStdString() << "\" is cut at the side";
        EXPECT_LE(fm.height() + 2, r.height())
            << where(w, c) << " tab \"" << text.toStdString() << "\" is cut in height";
        EXPECT_TRUE(QRect(QPoint(0, 0), c->widget()->size()).contains(r.translated(bar->pos())))
            << where(w, c) << " tab \"" << text.toStdString() << "\" lies outside its control";
        EXPECT_TRUE(bar->rect().contains(r))
            << where(w, c) << " tab \"" << text.toStdString() << "\" runs past its bar of " << bar->height();
    }
}

// The texts of a grid's rows first ... last - 1 each fit their column, with the cell's margins.
inline void expectGridRowsFit(platform::ui::Form& w, platform::ui::Control* c, platform::ui::MSFlexGrid* grid,
                              int first, int last)
{
    QTableWidget* table = grid->table();
    for (int r = first; r < std::min(last, table->rowCount()); ++r)
        for (int col = 0; col < table->columnCount(); ++col) {
            const QTableWidgetItem* item = table->item(r, col);
            const int room = table->columnWidth(col);
            if (!item || item->text().isEmpty() || room == 0 || table->isColumnHidden(col)) continue;
            const QVariant own = item->data(Qt::FontRole);
            const QFontMetrics cell(own.isValid() ? own.value<QFont>() : table->font());
            EXPECT_LE(cell.horizontalAdvance(item->text()) + 6, room)
                << where(w, c) << " row " << r << " text \"" << item->text().toStdString() << "\" is cut at the side";
        }
}

// A grid's titles (its fixed rows) each fit their column.
inline void expectGridTitlesFit(platform::ui::Form& w, platform::ui::Control* c, platform::ui::MSFlexGrid* grid)
{
    expectGridRowsFit(w, c, grid, 0, grid->fixedRows());
}

// One page as it stands: the controls drawn on the window.
inline void expectPageLaidOut(platform::ui::Form& w)
{
    using platform::ui::Control;
    QList<Control*> shown;
    for (Control* c : w.controls())
        if (shownOn(w, c)) shown << c;
    for (Control* a : shown) {
        QWidget* wa = a->widget();
        QWidget* parent = wa->parentWidget();
        if (!parent) continue;
        EXPECT_TRUE(QRect(QPoint(0, 0), parent->size()).contains(wa->geometry()))
            << where(w, a) << " " << wa->x() << "," << wa->y() << " " << wa->width() << "x" << wa->height()
            << " lies outside its container of " << parent->width() << "x" << parent->height();
        for (Control* b : shown)
            if (b < a && b->widget()->parentWidget() == parent &&
                overlap(wa->geometry(), b->widget()->geometry()) && !holds(a, b) && !holds(b, a))
                ADD_FAILURE() << where(w, a) << " overlaps " << b->name().toStdString();
        expectTextFits(w, a);
        if (auto* tab = qobject_cast<platform::ui::SSTab*>(a)) expectTabsFit(w, a, tab->tabBar());
        if (auto* strip = qobject_cast<platform::ui::TabStrip*>(a)) expectTabsFit(w, a, strip->tabBar());
        if (auto* grid = qobject_cast<platform::ui::MSFlexGrid*>(a)) expectGridTitlesFit(w, a, grid);
    }
}

} // namespace layout_detail

// Every text of the grid fits its column, its rows of data as its titles: for grids whose columns
// are made to hold what they show.
inline void expectGridCellsFit(platform::ui::Form& w, platform::ui::MSFlexGrid* grid)
{
    layout_detail::expectGridRowsFit(w, grid, grid, 0, grid->rows());
}

// The whole check on every page of the window's tab controls; each tab control is back on its page
// afterwards.
inline void expectNoOverlaps(platform::ui::Form& w)
{
    using platform::ui::Control;
    // The window's own placement: the client area as the window shows it.
    EXPECT_LE(w.clientArea()->width(), w.width()) << w.name().toStdString();
    layout_detail::expectPageLaidOut(w);
    for (Control* c : w.controls()) {
        auto* tab = qobject_cast<platform::ui::SSTab*>(c);
        if (!tab || !layout_detail::shownOn(w, c)) continue;
        const int current = tab->tab();
        for (int t = 0; t < tab->tabs(); ++t) {
            if (t == current || !tab->tabVisible(t)) continue;
            tab->setTab(t);
            SCOPED_TRACE(w.name().toStdString() + " " + c->name().toStdString() + " page " + std::to_string(t));
            layout_detail::expectPageLaidOut(w);
        }
        tab->setTab(current);
    }
    // A tab strip shows the window's own controls per tab, as its click on a tab arranges them.
    for (Control* c : w.controls()) {
        auto* strip = qobject_cast<platform::ui::TabStrip*>(c);
        if (!strip || !layout_detail::shownOn(w, c)) continue;
        const int current = strip->selectedIndex();
        for (int t = 1; t <= strip->tabCount(); ++t) {
            if (t == current) continue;
            strip->setSelectedIndex(t);
            SCOPED_TRACE(w.name().toStdString() + " " + c->name().toStdString() + " tab " + std::to_string(t));
            layout_detail::expectPageLaidOut(w);
        }
        if (current > 0) strip->setSelectedIndex(current);
    }
}

} // namespace testkit
