/*
 * Defines the product category entry dialog and the table description it writes through, with a
 * code, a description and remarks laid out as three grid rows. showRecord fills the three boxes
 * from a record, and typedValues returns them under the same column names that table() lists.
 * There is no list to load, so this dialog does not override initialize.
 */
#include "masters/frmcategoryae.h"

#include "foundation/formhelpers.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace ravlo {

// A function-local static is built on the first call and lives until the program ends, so the
// constructor and every other caller share the one object by reference.
const EntryTable &frmCategoryAE::table()
{
    // The demo data and the products name categories "CAT-" and three digits.
    static const EntryTable t{QStringLiteral("tblpcategory"), QStringLiteral("CategoryCD"), QStringLiteral("CAT-"),
                              {QStringLiteral("CategoryCD"), QStringLiteral("Description"), QStringLiteral("Remarks")},
                              QString(), QString(), QStringLiteral("LastDateModified"), QStringLiteral("ModifiedBy"), 3};
    return t;
}

// Unlike the user and supplier dialogs, this one passes its own table(), the spaced error labels
// and an empty last entry in place of an error-loading title.
frmCategoryAE::frmCategoryAE(QWidget *parent)
    : MasterEntryDialog({"frmCategoryAE", table(), QStringLiteral("Category"),
                         QStringLiteral("Please fill up the fields provided below. Add/Update product category."),
                         QStringLiteral("Modification &History"),
                         QStringLiteral("New category has been successfully saved!"), ErrorLabels::spaced(), QString()},
                        parent)
{
    addLabel("lblCategoryCD", QStringLiteral("CategoryCD"), 0, 0);
    txtCategoryCD = addLineEdit("txtCategoryCD", 0, 1);
    setCodeBox(txtCategoryCD);
    addLabel("lblDescription", QStringLiteral("Description"), 1, 0);
    txtDescription = addLineEdit("txtDescription", 1, 1);
    addLabel("lblRemarks", QStringLiteral("Remarks"), 2, 0);
    txtRemarks = addMultiLine("txtRemarks", 2, 1);
    grid()->setColumnMinimumWidth(1, 320);

    chainTabOrder({txtCategoryCD, txtDescription, txtRemarks});
    // Enter moves focus only between the code and the description; the Remarks box is reached with
    // Tab.
    enterMovesFocus({txtCategoryCD, txtDescription});
    selectAllOnFocus(txtCategoryCD);
    selectAllOnFocus(txtDescription);
}

void frmCategoryAE::showRecord(const QVariantMap &r)
{
    txtCategoryCD->setText(fieldText(r, "CategoryCD"));
    txtDescription->setText(fieldText(r, "Description"));
    txtRemarks->setPlainText(fieldText(r, "Remarks"));
}

QVariantMap frmCategoryAE::typedValues() const
{
    return {{QStringLiteral("CategoryCD"), txtCategoryCD->text()},
            {QStringLiteral("Description"), txtDescription->text()},
            {QStringLiteral("Remarks"), txtRemarks->toPlainText()}};
}

// Products name their category by its description: a category needs one. Remarks may stay empty.
QList<QWidget *> frmCategoryAE::requiredBoxes() const { return {txtCategoryCD, txtDescription}; }

// Focus starts on the description, not on the code box.
QWidget *frmCategoryAE::firstBox() const { return txtDescription; }

} // namespace ravlo
