// Form helpers, the separator line, passwords and settings.
#include "foundation/ctlliner.h"
#include "foundation/formhelpers.h"
#include "foundation/passwords.h"
#include "foundation/settings.h"
#include "foundation/twips.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace ravlo;

class HelpersTest : public QObject {
    Q_OBJECT
private slots:
    void centerForm();
    void selectAllText();
    void clearTextBoxesLeavesOtherControls();
    void linerKeepsItsHeight();
    void accessKeysAndLabels();
    void passwords_data();
    void passwords();
    void settingsFileAndSecrets();
};

void HelpersTest::centerForm()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget small;
    small.resize(200, 100);
    CenterForm(&small);
    // The free space is divided by integer division on the primary screen. For a 1920-wide screen
    // the x position is (1920-200)/2 = 860.
    QCOMPARE(small.pos(), QPoint((screen.width() - 200) / 2, (screen.height() - 100) / 2));

    QWidget large;
    large.resize(screen.width() + 400, screen.height() + 200);
    CenterForm(&large);
    // A window larger than the screen gets negative coordinates, because the position is not
    // clamped to the screen.
    QVERIFY(large.x() < 0 && large.y() < 0);
}

void HelpersTest::selectAllText()
{
    QLineEdit empty;
    SelectAllText(&empty);
    QCOMPARE(empty.selectedText(), QString());

    QLineEdit edit(QStringLiteral("hello"));
    // With the cursor in the middle of the text, the whole text is still selected.
    edit.setCursorPosition(2);
    SelectAllText(&edit);
    QCOMPARE(edit.selectedText(), QStringLiteral("hello"));

    QLabel label(QStringLiteral("not a box"));
    SelectAllText(&label);   // nothing to select, nothing raised

    QWidget w;
    auto *a = new QLineEdit(QStringLiteral("first"), &w);
    auto *b = new QLineEdit(QStringLiteral("second"), &w);
    new QVBoxLayout(&w);
    w.layout()->addWidget(a);
    w.layout()->addWidget(b);
    // The behaviour is set on b only. Moving focus from a to b triggers it.
    selectAllOnFocus(b);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    a->setFocus();
    b->setFocus();
    // QTRY_COMPARE waits, because the selection may appear only after the focus events have been
    // processed.
    QTRY_COMPARE(b->selectedText(), QStringLiteral("second"));
}

void HelpersTest::clearTextBoxesLeavesOtherControls()
{
    QWidget w;
    auto *edit = new QLineEdit(QStringLiteral("x"), &w);
    auto *memo = new QPlainTextEdit(QStringLiteral("y"), &w);
    auto *label = new QLabel(QStringLiteral("keep"), &w);
    auto *combo = new QComboBox(&w);
    combo->setEditable(true);
    combo->addItem(QStringLiteral("item"));
    // Only the line edit and the plain text edit are cleared. The label and the editable combo box
    // keep their text.
    ClearTextBoxes(&w);
    QCOMPARE(edit->text(), QString());
    QCOMPARE(memo->toPlainText(), QString());
    QCOMPARE(label->text(), QStringLiteral("keep"));
    QCOMPARE(combo->currentText(), QStringLiteral("item"));
}

void HelpersTest::linerKeepsItsHeight()
{
    QWidget w;
    auto *liner = new CtlLiner(&w);
    // The height of 200 is ignored, and the liner keeps a height of 30 twips.
    liner->setGeometry(0, 0, twipsToPixels(6015, liner), 200);
    QCOMPARE(liner->height(), twipsToPixels(30, liner));
    QCOMPARE(liner->width(), twipsToPixels(6015, liner));
    // The conversion from twips to pixels and back must return exactly 6015 for this width.
    QCOMPARE(pixelsToTwips(liner->width(), liner), 6015);
    liner->resize(300, 50);
    QCOMPARE(liner->height(), twipsToPixels(30, liner));

    // Shadow on the top row, highlight on the row 20 twips down, across the width.
    w.resize(400, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage img = liner->grab().toImage();
    // The row is clamped so it stays inside the image even if 20 twips round to 0 pixels or to the
    // last row.
    const int y2 = qBound(1, twipsToPixels(20, liner), liner->height() - 1);
    // The pixels are checked at the left edge, the middle and the right edge.
    for (int x : {0, img.width() / 2, img.width() - 1}) {
        QCOMPARE(img.pixel(x, 0), liner->palette().color(QPalette::Dark).rgb());
        QCOMPARE(img.pixel(x, y2), liner->palette().color(QPalette::Light).rgb());
    }
}

void HelpersTest::accessKeysAndLabels()
{
    QCOMPARE(withoutAccessKey(QStringLiteral("&Login Name")), QStringLiteral("Login Name"));
    // A doubled ampersand stands for one literal '&'.
    QCOMPARE(withoutAccessKey(QStringLiteral("Save && Close")), QStringLiteral("Save & Close"));
    QLabel label(QStringLiteral("&Password"));
    QLineEdit edit;
    bindLabel(&label, &edit);
    QCOMPARE(label.buddy(), &edit);
    // The accessible name is the label's text without the access-key marker.
    QCOMPARE(edit.accessibleName(), QStringLiteral("Password"));
}

void HelpersTest::passwords_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    // The hash is computed once, and each row compares its typed text against it.
    const QString hash = hashPassword(QStringLiteral("Pässwörd 1"));
    QTest::newRow("hash match") << hash << "Pässwörd 1" << true;
    QTest::newRow("hash case") << hash << "pässwörd 1" << false;
    // A trailing blank in the typed text is not trimmed, so it does not match.
    QTest::newRow("hash blank") << hash << "Pässwörd 1 " << false;
    QTest::newRow("plain match") << "abc" << "abc" << true;
    QTest::newRow("plain longer") << "abc" << "abcd" << false;
    QTest::newRow("plain case") << "abc" << "ABC" << false;
    // An empty stored password matches no typed text.
    QTest::newRow("plain empty stored") << "" << "x" << false;
}

void HelpersTest::passwords()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QCOMPARE(verifyPassword(stored, typed), ok);
}

void HelpersTest::settingsFileAndSecrets()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ravlo.ini"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[database]\ndriver=mysql\nhost=db.example\nport=3307\nname=shop\nuser=clerk\npassword=fromfile\n"
            "[mail.support]\nhost=smtp.example\nto=help@example.com\n");
    f.close();
    qputenv("RAVLO_CONFIG", file.toLocal8Bit());
    // The password from the environment replaces the file's "fromfile".
    qputenv("RAVLO_DB_PASSWORD", "fromenv");
    const Settings s = Settings::load();
    qunsetenv("RAVLO_DB_PASSWORD");
    QVERIFY(s.db.isMysql());
    QCOMPARE(s.db.host, QStringLiteral("db.example"));
    QCOMPARE(s.db.port, 3307);
    QCOMPARE(s.db.name, QStringLiteral("shop"));
    QCOMPARE(s.db.password, QStringLiteral("fromenv"));
    // [mail.support] gives no port, so it keeps the default of 465.
    QCOMPARE(s.mailSupport.port, 465);
    QCOMPARE(s.mailSupport.to, QStringLiteral("help@example.com"));
    QCOMPARE(s.mailReset.host, QString());
    qunsetenv("RAVLO_CONFIG");
}

QTEST_MAIN(HelpersTest)
#include "tst_helpers.moc"
