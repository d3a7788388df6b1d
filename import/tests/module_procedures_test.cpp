// The import library's five procedures on its own context: the next free number, the one-value
// lookup, the combo filler, the translation and the combo's identifier.
#include "import_fixture.h"

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QLocale>

using namespace importtest;
namespace ui = platform::ui;

namespace {

// A bare form used only to host the controls under test.
struct Scratch : ui::Form
{
    Scratch() : ui::Form(QStringLiteral("FrmScratch")) {}
};

} // namespace

TEST_F(ImportTest, GetNextNoTakesTheDatabasesMaximumAndItsLeadingNumber)
{
    // S is text with NOCASE collation, so its maximum is found by comparing text.
    cnn().executeScript(QStringLiteral(
        "CREATE TABLE Nums (ID INTEGER PRIMARY KEY, N LONG, S TEXT(10) COLLATE NOCASE, BranchID LONG);"));
    // An empty table gives 1.
    EXPECT_EQ(import::GetNextNo(QStringLiteral("Nums"), QStringLiteral("N")), 1);
    cnn().execute(QStringLiteral("INSERT INTO Nums (N, S, BranchID) VALUES (7, '9', 1), (12, '10', 1)"));
    struct Case
    {
        QString column, condition;
        int32_t expected;
    };
    // No matching row gives 1; otherwise the maximum plus one, so N gives 12 + 1 = 13, and S gives
    // the text maximum "9" + 1 = 10.
    const Case cases[] = {
        {QStringLiteral("N"), QStringLiteral("BranchID=2"), 1},
        {QStringLiteral("N"), {}, 13},
        {QStringLiteral("N"), QStringLiteral("BranchID=1"), 13},
        {QStringLiteral("S"), {}, 10}, // "9" is the larger text
    };
    for (const Case& c : cases)
        EXPECT_EQ(import::GetNextNo(QStringLiteral("Nums"), c.column, c.condition), c.expected)
            << c.column.toStdString() << " " << c.condition.toStdString();
    cnn().execute(QStringLiteral("DELETE FROM Nums"));
    // A text with no leading number counts as 0, so the next number is 1.
    cnn().execute(QStringLiteral("INSERT INTO Nums (S) VALUES ('abc')"));
    EXPECT_EQ(import::GetNextNo(QStringLiteral("Nums"), QStringLiteral("S")), 1);
    // A table that does not exist reaches the caller.
    EXPECT_NE(testkit::errorOf([] { import::GetNextNo(QStringLiteral("NoSuchTable"), QStringLiteral("N")); }),
              0);
}

TEST_F(ImportTest, GetFieldValueAnswersTextsInThePlainForm)
{
    cnn().executeScript(
        QStringLiteral("CREATE TABLE Vals (ID INTEGER PRIMARY KEY, D DOUBLE, T TEXT(10) COLLATE NOCASE);"
                       "INSERT INTO Vals (D, T) VALUES (2.5, NULL), (1, 'a'), (3, 'b');"));
    // Setting -1 makes Gaid locked, while CardAcc keeps its 0.
    cnn().execute(QStringLiteral("UPDATE LockTables SET fLocked = -1 WHERE TableName = 'Gaid'"));
    // A missing row answers an empty string.
    EXPECT_EQ(import::GetFieldValue(QStringLiteral("Vals"), QStringLiteral("D"), QStringLiteral("ID=99")),
              "");
    EXPECT_EQ(import::GetFieldValue(QStringLiteral("Vals"), QStringLiteral("Count(*)")), "3");
    // A true value reads as "True" and a false one as "False".
    EXPECT_EQ(import::GetFieldValue(QStringLiteral("LockTables"), QStringLiteral("fLocked"),
                                    QStringLiteral("TableName='Gaid'")),
              "True");
    EXPECT_EQ(import::GetFieldValue(QStringLiteral("LockTables"), QStringLiteral("fLocked"),
                                    QStringLiteral("TableName='CardAcc'")),
              "False");
    // A Null value also answers an empty string.
    EXPECT_EQ(import::GetFieldValue(QStringLiteral("Vals"), QStringLiteral("T"), QStringLiteral("ID=1")), "");
    {
        const QLocale previous;
        // Under a German default locale the number still comes back with a point, so the answer
        // does not depend on the locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString v =
            import::GetFieldValue(QStringLiteral("Vals"), QStringLiteral("D"), QStringLiteral("ID=1"));
        QLocale::setDefault(previous);
        EXPECT_EQ(v, "2.5");
    }
    // Bound values for the libraries' own lookups, an apostrophe included.
    cnn().execute(QStringLiteral("INSERT INTO Vals (D, T) VALUES (4, ?)"), {QStringLiteral("O'Neil")});
    // The condition's "?" is filled from the bound list, so the apostrophe needs no quoting.
    EXPECT_EQ(import::GetFieldValue(QStringLiteral("Vals"), QStringLiteral("D"), QStringLiteral("T = ?"),
                                    {QStringLiteral("O'Neil")}),
              "4");
    // A column that does not exist reaches the caller.
    EXPECT_NE(
        testkit::errorOf([] { import::GetFieldValue(QStringLiteral("Vals"), QStringLiteral("Missing")); }),
        0);
}

TEST_F(ImportTest, FillComboKeepsTheChoiceOrTheTypedText)
{
    // Row 6 has a Null Arabic name and row 8 is in branch 2, so neither shows in the Arabic list.
    cnn().execute(QStringLiteral(
        "INSERT INTO Class (ID, BranchID, fNo, AName, EName) VALUES "
        "(5, 1, 1, 'صنف خمسة', 'Five'), (6, 1, 2, NULL, 'Six'), (7, 1, 3, 'صنف سبعة', 'Seven'),"
        "(8, 2, 1, 'فرع آخر', 'Other')"));
    Scratch form;
    auto* list = form.add<ui::ComboBox>(QStringLiteral("Combo1"));
    import::FillCombo(list, QStringLiteral("Class"), QStringLiteral("BranchID=?"), {1});
    ASSERT_EQ(list->listCount(), 2); // the Null name is left out, the other branch too
    EXPECT_EQ(list->list(0), QStringLiteral("صنف خمسة"));
    // Nothing is chosen after a fill, so the answer is -1.
    EXPECT_EQ(import::GetComboID(list), -1);
    import::SetComboByID(list, 5);
    EXPECT_EQ(import::GetComboID(list), 5);
    import::FillCombo(list, QStringLiteral("Class"), QStringLiteral("BranchID=?"), {1});
    // Refilling keeps the choice by its id.
    EXPECT_EQ(import::GetComboID(list), 5);
    cnn().execute(QStringLiteral("DELETE FROM Class WHERE ID = 5"));
    import::FillCombo(list, QStringLiteral("Class"), QStringLiteral("BranchID=?"), {1});
    // Once the chosen row is gone, refilling leaves nothing chosen.
    EXPECT_EQ(list->listIndex(), -1);
    EXPECT_EQ(import::GetComboID(list), -1);

    // English names by the language letter; a typed text in a free-text combo stays.
    setSetting(QStringLiteral("Language"), QStringLiteral("E"));
    // A DropDownCombo accepts free text, and filling it does not replace the typed text.
    auto* typed = form.add<ui::ComboBox>(QStringLiteral("Combo2"), {}, ui::ComboBox::DropDownCombo);
    typed->setText(QStringLiteral("جديد"));
    import::FillCombo(typed, QStringLiteral("Class"), QStringLiteral("BranchID=?"), {1});
    EXPECT_EQ(typed->listCount(), 2);
    EXPECT_EQ(typed->list(0), QStringLiteral("Six"));
    EXPECT_EQ(typed->text(), QStringLiteral("جديد"));
    EXPECT_EQ(typed->listIndex(), -1);
}

TEST_F(ImportTest, GetLangMsgLearnsMissingTextsInEnglishOnly)
{
    const auto rows = [] { return lang().scalar(QStringLiteral("SELECT count(*) FROM Lang")).toLong(); };
    const qint64 before = rows();
    const QString missing = QStringLiteral("نص لم يترجم بعد");
    // In Arabic a missing text is answered as itself and nothing is added.
    EXPECT_EQ(import::GetLangMsg(missing), missing);
    EXPECT_EQ(rows(), before);

    setSetting(QStringLiteral("Language"), QStringLiteral("E"));
    EXPECT_EQ(import::GetLangMsg(QString()), QString());
    EXPECT_EQ(import::GetLangMsg(missing), missing);
    // In English the empty text adds no row, while the missing text is added once with an empty
    // English column.
    EXPECT_EQ(rows(), before + 1);
    EXPECT_EQ(
        lang()
            .scalar(QStringLiteral("SELECT count(*) FROM Lang WHERE Ara = ? AND coalesce(Eng, '') = ''"),
                    {missing})
            .toLong(),
        1);
    // Asking again adds no second row.
    EXPECT_EQ(import::GetLangMsg(missing), missing);
    EXPECT_EQ(rows(), before + 1);

    lang().execute(QStringLiteral("INSERT INTO Lang (Ara, Eng) VALUES (?, '  x  '), (?, '   ')"),
                   {QStringLiteral("نص محاط"), QStringLiteral("نص فارغ")});
    // The English text is trimmed, so one that is only spaces answers empty rather than the
    // Arabic.
    EXPECT_EQ(import::GetLangMsg(QStringLiteral("نص محاط")), "x");
    EXPECT_EQ(import::GetLangMsg(QStringLiteral("نص فارغ")), "");
    const QString quoted = QStringLiteral("حساب 'العميل'");
    // A text with apostrophes is answered as itself and stored as exactly one row.
    EXPECT_EQ(import::GetLangMsg(quoted), quoted);
    EXPECT_EQ(lang().scalar(QStringLiteral("SELECT count(*) FROM Lang WHERE Ara = ?"), {quoted}).toLong(), 1);
}

TEST_F(ImportTest, GetComboIdAndSetComboByIdOnListsToo)
{
    Scratch form;
    auto* list = form.add<ui::ListBox>(QStringLiteral("List1"));
    // An empty list answers -1.
    EXPECT_EQ(import::GetComboID(list), -1);
    list->addItem(QStringLiteral("a"));
    // Item data 0 is a real id: SetComboByID(0) chooses the item, and GetComboID then answers 0
    // rather than -1.
    list->setItemData(0, 0);
    list->addItem(QStringLiteral("b"));
    list->setItemData(1, 9);
    import::SetComboByID(list, 0);
    EXPECT_EQ(import::GetComboID(list), 0);
    import::SetComboByID(list, 4);
    EXPECT_EQ(import::GetComboID(list), -1);
    // A control that is neither a combo nor a list raises error 438.
    EXPECT_EQ(testkit::errorOf([&] { import::GetComboID(form.add<ui::Label>(QStringLiteral("Label1"))); }),
              438);
}
