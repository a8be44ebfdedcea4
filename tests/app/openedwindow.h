#pragma once
// A fixture for tests that open the main window: the menu bar outlives the
// window, so the items its opening hides are put back for the next test.

#include "support/appfixture.h"

#include <QAction>

class OpenedWindowTest : public AppTest {
protected:
    void TearDown() override {
        if (App() && App()->MenuBar()) {
            for (QAction *item : {OutilsExporterXML(), appmn_toolsTestModèle(), appmn_viewLogsView()})
                if (item)
                    item->setVisible(true);
            App()->MenuBar()->setEnabled(true);
        }
        AppTest::TearDown();
    }
};
