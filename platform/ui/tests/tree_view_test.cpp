// TreeView: keys, relationships, index order, images from the image list, expanding and selection.
#include "platform/ui/ui.h"

#include "platform/core/error.h"
#include "testkit/testkit.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QTest>
#include <QTreeView>

using namespace platform::ui;
using platform::Error;

namespace {

// The three pixmaps are identical yellow squares, so images differ only by key. The expand test
// compares icon cache keys, not pixels.
class FrmTree : public Form
{
public:
    FrmTree() : Form(QStringLiteral("FrmTree"))
    {
        setClientSize(4500, 4500);
        ImageList1 = add<ImageList>(QStringLiteral("ImageList1"));
        for (const char* key : {"CloseY", "OpenY", "PageY"}) {
            QPixmap p(13, 13);
            p.fill(Qt::yellow);
            ImageList1->add(QString::fromLatin1(key), p);
        }
        TreeView1 = add<TreeView>(QStringLiteral("TreeView1"));
        TreeView1->move(0, 0, 4500, 4500);
        // With the image list attached, image keys given to `add` are looked up in it. Once it is
        // removed, image keys fail with ErrImageListNotSet.
        TreeView1->setImageList(ImageList1);
    }
    ImageList* ImageList1;
    TreeView* TreeView1;
};

} // namespace

TEST(TreeView, NodesByKeyParentAndIndexOrder)
{
    FrmTree f;
    TreeView* t = f.TreeView1;
    Node* root = t->addRoot(QStringLiteral("R"), QStringLiteral("دليل الحسابات"));
    // R2 and R1 are added under R, and R11 under R1. R0 is added with tvwPrevious relative to R2,
    // which makes it R2's sibling just before it.
    t->add(QStringLiteral("R"), tvwChild, QStringLiteral("R2"), QStringLiteral("الخصوم==2"),
           QStringLiteral("CloseY"));
    t->add(QStringLiteral("R"), tvwChild, QStringLiteral("R1"), QStringLiteral("الأصول==1"),
           QStringLiteral("CloseY"));
    t->add(QStringLiteral("R1"), tvwChild, QStringLiteral("R11"), QStringLiteral("النقدية==11"),
           QStringLiteral("PageY"));
    t->add(QStringLiteral("R2"), tvwPrevious, QStringLiteral("R0"), QStringLiteral("قبل==0"));

    ASSERT_EQ(t->count(), 5);
    QStringList order;
    for (Node* n : t->nodes())
        order << n->key();
    // `nodes()` lists nodes in the order they were added, not their place in the tree.
    EXPECT_EQ(order.join(QLatin1Char(',')), QStringLiteral("R,R2,R1,R11,R0")); // the order of adding
    // Indexes count from 1 in adding order: R=1, R2=2, R1=3, R11=4, R0=5.
    EXPECT_EQ(t->node(QStringLiteral("R11"))->index(), 4);
    EXPECT_EQ(t->node(QStringLiteral("R11"))->parent(), t->node(QStringLiteral("R1")));
    EXPECT_EQ(t->node(QStringLiteral("R1"))->parent(), root);
    EXPECT_EQ(root->parent(), nullptr);
    // Only direct children are counted: R0, R2 and R1.
    EXPECT_EQ(root->children(), 3);
    // Sibling order is the tree's: R0 was put before R2.
    EXPECT_EQ(root->child()->key(), QStringLiteral("R0"));
    EXPECT_EQ(root->child()->next()->key(), QStringLiteral("R2"));
    EXPECT_EQ(root->child()->lastSibling()->key(), QStringLiteral("R1"));
    // `fullPath` joins the node texts from the root down with backslashes.
    EXPECT_EQ(t->node(QStringLiteral("R11"))->fullPath(),
              QStringLiteral("دليل الحسابات\\الأصول==1\\النقدية==11"));
    // Looking up by number uses the same index, so 3 is R1.
    EXPECT_EQ(t->node(3), t->node(QStringLiteral("R1")));
}

TEST(TreeView, CollectionErrors)
{
    FrmTree f;
    TreeView* t = f.TreeView1;
    t->addRoot(QStringLiteral("R"), QStringLiteral("root"));
    EXPECT_EQ(testkit::errorOf([&] { t->addRoot(QStringLiteral("R"), QStringLiteral("again")); }),
              ErrKeyNotUnique);
    EXPECT_EQ(testkit::errorOf([&] {
                  t->add(QStringLiteral("R9"), tvwChild, QStringLiteral("R91"), QStringLiteral("orphan"));
              }),
              ErrElementNotFound);
    EXPECT_EQ(testkit::errorOf([&] {
                  // The list holds CloseY, OpenY and PageY but not "Close".
                  t->add(QStringLiteral("R"), tvwChild, QStringLiteral("R5"), QStringLiteral("x"),
                         QStringLiteral("Close"));
              }),
              ErrElementNotFound); // an image key the list lacks
    // A key made only of digits is rejected with ErrInvalidKey.
    EXPECT_EQ(testkit::errorOf([&] { t->addRoot(QStringLiteral("12"), QStringLiteral("number")); }),
              ErrInvalidKey);
    EXPECT_EQ(testkit::errorOf([&] { (void)t->node(QStringLiteral("nope")); }), ErrElementNotFound);
    EXPECT_EQ(t->count(), 1); // failed adds leave nothing behind
    // The model shows no leftover rows under R either.
    EXPECT_EQ(t->treeView()->model()->rowCount(t->node(QStringLiteral("R"))->modelIndex()), 0);

    FrmTree g;
    g.TreeView1->setImageList(nullptr);
    EXPECT_EQ(testkit::errorOf([&] {
                  g.TreeView1->addRoot(QStringLiteral("R"), QStringLiteral("x"), QStringLiteral("PageY"));
              }),
              ErrImageListNotSet);
}

TEST(TreeView, RemovingASubtreeClosesUpTheIndexes)
{
    FrmTree f;
    TreeView* t = f.TreeView1;
    t->addRoot(QStringLiteral("R"), QStringLiteral("root"));
    t->add(QStringLiteral("R"), tvwChild, QStringLiteral("R1"), QStringLiteral("1"));
    t->add(QStringLiteral("R1"), tvwChild, QStringLiteral("R11"), QStringLiteral("11"));
    t->add(QStringLiteral("R"), tvwChild, QStringLiteral("R2"), QStringLiteral("2"));
    // Removing R1 takes R11 with it, so the count drops from 4 to 2 and R2's index moves from 4 to
    // 2.
    t->remove(QStringLiteral("R1"));
    EXPECT_EQ(t->count(), 2);
    EXPECT_EQ(t->find(QStringLiteral("R11")), nullptr);
    EXPECT_EQ(t->node(QStringLiteral("R2"))->index(), 2);
    // The key is free again.
    EXPECT_NO_THROW(t->add(QStringLiteral("R"), tvwChild, QStringLiteral("R1"), QStringLiteral("1 again")));
    t->clear();
    EXPECT_EQ(t->count(), 0);
    // `clear` also drops the selection.
    EXPECT_EQ(t->selectedItem(), nullptr);
}

TEST(TreeView, ExpandingSwapsTheExpandedImageAndRaisesEvents)
{
    FrmTree f;
    TreeView* t = f.TreeView1;
    Node* root = t->addRoot(QStringLiteral("R"), QStringLiteral("root"), QStringLiteral("CloseY"));
    root->setExpandedImage(QStringLiteral("OpenY"));
    t->add(root, tvwChild, QStringLiteral("R1"), QStringLiteral("1"), QStringLiteral("PageY"));
    QStringList seen;
    t->onExpand = [&](Node* n) { seen << QStringLiteral("expand ") + n->key(); };
    t->onCollapse = [&](Node* n) { seen << QStringLiteral("collapse ") + n->key(); };
    // The node's icon is read from the model's decoration role and identified by its `QIcon` cache
    // key.
    const auto iconOf = [](Node* n) {
        return n->modelIndex().data(Qt::DecorationRole).value<QIcon>().cacheKey();
    };
    const qint64 closedIcon = iconOf(root);
    // Expanding swaps in the expanded image, so the icon's cache key changes.
    root->setExpanded(true);
    EXPECT_TRUE(root->expanded());
    EXPECT_NE(iconOf(root), closedIcon);
    root->setExpanded(false);
    // The events arrive in call order, one per change of state.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("expand R"), QStringLiteral("collapse R")}));
    // The window may swap images itself in the events, as the account tree does.
    root->setImage(QStringLiteral("OpenY"));
    EXPECT_EQ(root->image(), QStringLiteral("OpenY"));
    // An image key the list lacks throws and leaves the current image unchanged.
    EXPECT_THROW(root->setImage(QStringLiteral("OpenQ")), Error);
    EXPECT_EQ(root->image(), QStringLiteral("OpenY"));
}

TEST(TreeView, SelectionEnsureVisibleAndNodeClick)
{
    FrmTree f;
    TreeView* t = f.TreeView1;
    t->addRoot(QStringLiteral("R"), QStringLiteral("root"));
    t->add(QStringLiteral("R"), tvwChild, QStringLiteral("R1"), QStringLiteral("1"));
    Node* deep = t->add(QStringLiteral("R1"), tvwChild, QStringLiteral("R11"), QStringLiteral("11"));
    deep->setForeColor(QColor(192, 0, 0));
    deep->setTag(QStringLiteral("11"));
    int clicks = 0;
    t->onNodeClick = [&](Node*) { ++clicks; };
    // Selecting from code raises no `onNodeClick`, yet it still sets `selectedItem`.
    deep->setSelected(true); // from code: no NodeClick
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(t->selectedItem(), deep);
    EXPECT_TRUE(deep->selected());
    // `ensureVisible` expands every ancestor of the node, here R and R1.
    deep->ensureVisible();
    EXPECT_TRUE(t->node(QStringLiteral("R"))->expanded());
    EXPECT_TRUE(t->node(QStringLiteral("R1"))->expanded());
    EXPECT_EQ(deep->foreColor(), QColor(192, 0, 0));

    // The form is shown so that mouse events reach the viewport.
    f.showModeless();
    // The click lands at the centre of R1's rectangle in viewport coordinates. It raises
    // `onNodeClick` once and selects R1.
    const QRect r = t->treeView()->visualRect(t->node(QStringLiteral("R1"))->modelIndex());
    QTest::mouseClick(t->treeView()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(t->selectedItem()->key(), QStringLiteral("R1"));
    // `hitTest` takes coordinates in the tree control, converted to twips. The viewport point is
    // therefore mapped to the tree widget first.
    const QPoint inControl = t->treeView()->viewport()->mapTo(t->treeView(), r.center());
    EXPECT_EQ(t->hitTest(pixelsToTwips(inControl.x()), pixelsToTwips(inControl.y())),
              t->node(QStringLiteral("R1")));
    f.hide();
}

TEST(TreeView, ABurstOfNodesIsDrawnAsNodesAddedOneAtATime)
{
    // One tree hears of each node as it comes (events run between the adds), the other of the
    // whole burst at once, right before it is drawn: both must look the same, right to left too.
    auto fill = [](FrmTree& f, bool eventsBetween) {
        TreeView* t = f.TreeView1;
        t->setLayoutRightToLeft(true);
        Node* root = t->addRoot(QStringLiteral("R"), QStringLiteral("دليل الحسابات - الفرع"));
        root->setExpanded(true);
        // Children 3, 6, 9 and 12 use CloseY and the rest use PageY. Children 4, 8 and 12 are red
        // and 5 is bold. Each child gets one sub-child.
        for (int i = 1; i <= 12; ++i) {
            const QString key = QStringLiteral("R%1").arg(i);
            Node* n = t->add(QStringLiteral("R"), tvwChild, key, QStringLiteral("حساب==%1").arg(i),
                             i % 3 ? QStringLiteral("PageY") : QStringLiteral("CloseY"));
            if (i % 4 == 0) n->setForeColor(QColor(192, 0, 0));
            if (i == 5) n->setBold(true);
            t->add(key, tvwChild, key + QStringLiteral("s"), QStringLiteral("فرعي"), QStringLiteral("PageY"));
            // Only `one` runs events between the adds.
            if (eventsBetween) QCoreApplication::processEvents();
        }
        t->add(QStringLiteral("R3"), tvwPrevious, QStringLiteral("R0"), QStringLiteral("قبل==0"));
        t->node(QStringLiteral("R2"))->setExpanded(true);
        t->setSelectedItem(t->node(QStringLiteral("R2s")));
    };
    // Both forms are shown before they are filled, so each view exists while its nodes arrive.
    FrmTree one, burst;
    one.showModeless();
    burst.showModeless();
    fill(one, true);
    QCoreApplication::processEvents();
    fill(burst, false);
    // Drawn before the event loop has run again, neither with the focus (the last window shown
    // has it).
    one.TreeView1->widget()->clearFocus();
    burst.TreeView1->widget()->clearFocus();
    // Both grabs are converted to ARGB32 so that pixel values compare in the same format.
    const QImage a = one.TreeView1->widget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage b = burst.TreeView1->widget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(a.size(), b.size());
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y);
    // Any differing pixel fails the test, so the two must be identical.
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(burst.TreeView1->treeView()->model()->rowCount(
                  burst.TreeView1->node(QStringLiteral("R"))->modelIndex()),
              13);
    one.hide();
    burst.hide();
}

TEST(TreeView, NodesRemovedWhileTheViewIsBehindLeaveItWhole)
{
    FrmTree f;
    f.showModeless();
    TreeView* t = f.TreeView1;
    t->addRoot(QStringLiteral("R"), QStringLiteral("root"))->setExpanded(true);
    for (int i = 1; i <= 5; ++i)
        t->add(QStringLiteral("R"), tvwChild, QStringLiteral("R%1").arg(i), QString::number(i));
    QCoreApplication::processEvents(); // the view shows R1..R5
    t->setSelectedItem(t->node(QStringLiteral("R3")));
    // R6 to R8 are added without running the event loop.
    for (int i = 6; i <= 8; ++i) // not shown yet
        t->add(QStringLiteral("R"), tvwChild, QStringLiteral("R%1").arg(i), QString::number(i));
    // R2 was already shown and R7 was not. Both removals must leave the model in order.
    t->remove(QStringLiteral("R2"));
    t->remove(QStringLiteral("R7"));
    QAbstractItemModel* m = t->treeView()->model();
    const QModelIndex root = t->node(QStringLiteral("R"))->modelIndex();
    // The eight children lose two, leaving 6 rows, in the order 1, 3, 4, 5, 6, 8.
    ASSERT_EQ(m->rowCount(root), 6);
    QStringList shown;
    for (int r = 0; r < m->rowCount(root); ++r)
        shown << m->index(r, 0, root).data().toString();
    EXPECT_EQ(shown.join(QLatin1Char(',')), QStringLiteral("1,3,4,5,6,8"));
    // The selection on R3 survives the removals, and R4's previous sibling is now R3.
    EXPECT_EQ(t->selectedItem(), t->node(QStringLiteral("R3")));
    EXPECT_EQ(t->node(QStringLiteral("R4"))->previous(), t->node(QStringLiteral("R3")));
    // Indexes were R=1 and R1 to R8 = 2 to 9. Removing R2 (3) and R7 (8) moves R8 from 9 to 7.
    EXPECT_EQ(t->node(QStringLiteral("R8"))->index(), 7);
    QCoreApplication::processEvents();
    // After the view catches up, it still draws into a non-null image.
    EXPECT_FALSE(t->widget()->grab().toImage().isNull());
    f.hide();
}
