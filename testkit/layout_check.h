// The layout check of the window pictures: every shown control inside its container, and none
// overlapping another shown control of the same container.
#pragma once

#include "platform/ui/form.h"

#include <QRectF>
#include <gtest/gtest.h>

namespace testkit {

inline QRectF rectOf(platform::ui::Control* c)
{
    return QRectF(c->left(), c->top(), c->width(), c->height());
}

inline void expectNoOverlaps(platform::ui::Form& w)
{
    using platform::ui::Control;
    auto shown = [](Control* c) {
        for (Control* x = c; x; x = x->container())
            if (!x->visible()) return false;
        return c->hasPosition();
    };
    for (Control* a : w.controls()) {
        if (!shown(a)) continue;
        const QRectF outer = a->container() ? QRectF(0, 0, a->container()->width(), a->container()->height())
                                            : QRectF(0, 0, w.scaleWidth(), w.scaleHeight());
        EXPECT_TRUE(outer.contains(rectOf(a)))
            << w.name().toStdString() << ": " << a->objectName().toStdString() << " " << a->left() << ","
            << a->top() << " " << a->width() << "x" << a->height() << " in " << outer.width() << "x"
            << outer.height();
        for (Control* b : w.controls())
            if (b != a && shown(b) && b->container() == a->container()) {
                EXPECT_FALSE(rectOf(a).intersects(rectOf(b)))
                    << w.name().toStdString() << ": " << a->objectName().toStdString() << " / "
                    << b->objectName().toStdString();
            }
    }
}

} // namespace testkit
