// The master list screens, driven offscreen inside the real main window.
#include "support/testdb.h"

#include <QtTest>

class MasterListTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
};

QTEST_MAIN(MasterListTest)
#include "tst_masterlist_db.moc"
