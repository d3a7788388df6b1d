// A right-to-left sample window with Arabic labels, a tree and a grid, drawn to a PNG for looking at,
// with its controls checked not to overlap.
#include "platform/ui/ui.h"

#include "testkit/testkit.h"

#include <QDir>
#include <QImage>

using namespace platform::ui;

namespace {

// FrmSample lays out its controls in form units. The positions are chosen so that controls in the
// same container never overlap, as the test checks. For example, the grid ends at 3600 and the
// tree starts at 3720.
class FrmSample : public Form
{
public:
    FrmSample() : Form(QStringLiteral("FrmSample"))
    {
        setClientSize(7200, 5160);
        setCaption(QStringLiteral("استعراض الحسابات"));
        setRightToLeft(true);

        Label1 = add<Label>(QStringLiteral("Label1"));
        Label1->move(5760, 150, 1320, 285);
        Label1->setCaption(QStringLiteral("الحساب"));
        Text1 = add<TextBox>(QStringLiteral("Text1"));
        Text1->move(3720, 120, 1920, 315);
        Text1->setText(QStringLiteral("1101"));
        Label2 = add<Label>(QStringLiteral("Label2"));
        Label2->move(1920, 150, 1680, 285);
        Label2->setCaption(QStringLiteral("اسم الحساب"));
        Text2 = add<TextBox>(QStringLiteral("Text2"));
        Text2->move(120, 120, 1680, 315);
        Text2->setText(QStringLiteral("الصندوق الرئيسي"));

        Frame1 = add<Frame>(QStringLiteral("Frame1"));
        Frame1->move(3720, 540, 3360, 1035);
        Frame1->setCaption(QStringLiteral("طريقة البحث:"));
        // `addItem` creates both option buttons under the same name "Option1", with indexes 0 and
        // 1, inside Frame1. Their coordinates are relative to the frame.
        Option0 = addItem<OptionButton>(QStringLiteral("Option1"), 0, Frame1);
        Option0->move(1680, 300, 1560, 285);
        Option0->setCaption(QStringLiteral("بإسم الحساب"));
        Option0->setValue(true);
        Option1 = addItem<OptionButton>(QStringLiteral("Option1"), 1, Frame1);
        Option1->move(120, 300, 1500, 285);
        Option1->setCaption(QStringLiteral("برقم الحساب"));
        // The check box ends at 660 + 285 = 945, which is inside the frame's height of 1035.
        Check1 = add<CheckBox>(QStringLiteral("Check1"), Frame1);
        Check1->move(120, 660, 3120, 285);
        Check1->setCaption(QStringLiteral("عدم السؤال مرة أخرى"));

        Combo1 = add<ComboBox>(QStringLiteral("Combo1"));
        Combo1->move(120, 600, 3480, 315);
        Combo1->addItem(QStringLiteral(" يبدأ بـ"));
        Combo1->addItem(QStringLiteral("يتضمن"));
        // List index 0 selects the first of the two entries.
        Combo1->setListIndex(0);

        TreeView1 = add<TreeView>(QStringLiteral("TreeView1"));
        // The tree spans 3720 to 7080 across and 1680 to 4440 down. The grid spans 120 to 3600
        // across and 1080 to 4440 down.
        TreeView1->move(3720, 1680, 3360, 2760);
        Grid1 = add<MSFlexGrid>(QStringLiteral("Grid1"));
        Grid1->move(120, 1080, 3480, 3360);

        Command2 = add<CommandButton>(QStringLiteral("Command2"));
        // Both buttons sit at 4560 to 4995, inside the client height of 5160. There is a 120 gap
        // between them, from 5520 to 5640.
        Command2->move(5640, 4560, 1440, 435);
        Command2->setCaption(QStringLiteral("&موافق  F5"));
        Command1 = add<CommandButton>(QStringLiteral("Command1"));
        Command1->move(4080, 4560, 1440, 435);
        Command1->setCaption(QStringLiteral("إلغاء الأمر  Esc"));
        ProgressBar1 = add<ProgressBar>(QStringLiteral("ProgressBar1"));
        ProgressBar1->move(120, 4620, 3480, 315);
        ProgressBar1->setValue(60);

        // This runs after every control has been added, so the loop reaches them all. Only
        // controls that report support for it are switched.
        for (Control* c : controls())
            if (c->hasRightToLeft()) c->setRightToLeft(true);
        // These seven controls get alignment value 1.
        for (Control* c :
             {static_cast<Control*>(Label1), static_cast<Control*>(Label2), static_cast<Control*>(Text1),
              static_cast<Control*>(Text2), static_cast<Control*>(Option0), static_cast<Control*>(Option1),
              static_cast<Control*>(Check1)})
            c->setAlignment(1);
        // The tree's layout direction is set through its own call.
        TreeView1->setLayoutRightToLeft(true);
        fillTree();
        fillGrid();
    }

    // Each parent is added before its children, because `add` looks up the parent by key.
    // Selecting R1101 after `ensureVisible` gives the picture a highlighted row.
    void fillTree()
    {
        TreeView1->addRoot(QStringLiteral("R"), QStringLiteral("دليل الحسابات - الفرع الرئيسي"));
        TreeView1->add(QStringLiteral("R"), tvwChild, QStringLiteral("R1"), QStringLiteral("الأصول==1"));
        TreeView1->add(QStringLiteral("R1"), tvwChild, QStringLiteral("R11"),
                       QStringLiteral("الأصول المتداولة==11"));
        TreeView1->add(QStringLiteral("R11"), tvwChild, QStringLiteral("R1101"),
                       QStringLiteral("الصندوق==1101"));
        TreeView1->add(QStringLiteral("R11"), tvwChild, QStringLiteral("R1102"),
                       QStringLiteral("البنك==1102"));
        TreeView1->add(QStringLiteral("R"), tvwChild, QStringLiteral("R2"), QStringLiteral("الخصوم==2"));
        TreeView1->node(QStringLiteral("R2"))->setForeColor(QColor(192, 0, 0));
        TreeView1->node(QStringLiteral("R1101"))->ensureVisible();
        TreeView1->node(QStringLiteral("R1101"))->setSelected(true);
    }

    // The three column widths of 450 + 1800 + 1050 = 3300 fit inside the grid's width of 3480. Row
    // 0 holds the headers, and `addItem` appends one row per tab-separated string.
    void fillGrid()
    {
        Grid1->setCols(3);
        Grid1->setRows(1);
        Grid1->setColWidth(0, 450);
        Grid1->setColWidth(1, 1800);
        Grid1->setColWidth(2, 1050);
        Grid1->setTextMatrix(0, 0, QStringLiteral("م"));
        Grid1->setTextMatrix(0, 1, QStringLiteral("البيان"));
        Grid1->setTextMatrix(0, 2, QStringLiteral("المبلغ"));
        Grid1->addItem(QStringLiteral("1\tرصيد أول المدة\t1,250.00"));
        Grid1->addItem(QStringLiteral("2\tمبيعات نقدية\t730.50"));
        Grid1->addItem(QStringLiteral("3\tمصروفات نثرية\t45.25"));
        // The selection runs across row 2 from column 0 to column 2, and flexFillRepeat applies
        // the back colour to that whole range.
        Grid1->setRow(2);
        Grid1->setCol(0);
        Grid1->setColSel(2);
        Grid1->setFillStyle(MSFlexGrid::flexFillRepeat);
        Grid1->setCellBackColor(QColor(255, 255, 192));
    }

    Label *Label1, *Label2;
    TextBox *Text1, *Text2;
    Frame* Frame1;
    OptionButton *Option0, *Option1;
    CheckBox* Check1;
    ComboBox* Combo1;
    TreeView* TreeView1;
    MSFlexGrid* Grid1;
    CommandButton *Command1, *Command2;
    ProgressBar* ProgressBar1;
};

// The rectangle uses the control's own left/top units, the same ones used for the container
// rectangles below.
QRectF rectOf(Control* c)
{
    return QRectF(c->left(), c->top(), c->width(), c->height());
}

} // namespace

TEST(SampleForm, RightToLeftArabicWindowDrawsWithoutOverlaps)
{
    FrmSample f;
    // Controls that share a container must not overlap, and each must lie inside its container.
    for (Control* a : f.controls()) {
        // Controls without a position are skipped, both as `a` here and as `b` below.
        if (!a->hasPosition()) continue;
        // Child coordinates are relative to their container, so the container's own size starting
        // at 0,0 is the bound. Controls placed directly on the form are bounded by its scale size.
        const QRectF outer = a->container() ? QRectF(0, 0, a->container()->width(), a->container()->height())
                                            : QRectF(0, 0, f.scaleWidth(), f.scaleHeight());
        EXPECT_TRUE(outer.contains(rectOf(a))) << a->name().toStdString();
        for (Control* b : f.controls()) {
            // Only controls with the same container and the same container tab are compared.
            // `QRectF::intersects` needs an overlap of nonzero area, so touching edges pass.
            if (b != a && b->hasPosition() && b->container() == a->container() &&
                b->containerTab() == a->containerTab()) {
                EXPECT_FALSE(rectOf(a).intersects(rectOf(b)))
                    << a->objectName().toStdString() << " / " << b->objectName().toStdString();
            }
        }
    }

    // The picture goes into a ui-samples folder next to the test output directory, which is
    // created if it is missing.
    const QString dir = testkit::outDir() + QStringLiteral("/../ui-samples");
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/sample_rtl.png");
    // `grabToPng` writes the file and returns whether it succeeded.
    ASSERT_TRUE(grabToPng(&f, file));
    const QImage image(file);
    // The expected size is the client size of 7200 by 5160 divided by 15.
    EXPECT_EQ(image.size(), QSize(480, 344));
    // The picture is not blank: the tree's selected row and the grid's highlighted cells are drawn.
    QSet<QRgb> colours;
    // Every third pixel is sampled in both directions. More than 10 distinct colours shows that
    // more than a background was drawn.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 10);
    EXPECT_FALSE(f.isVisible()); // grabbing a hidden window leaves it hidden
}
