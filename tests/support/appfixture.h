#pragma once
// A registered application object with its menu bar and bound handlers, in a
// temporary home; the main window is built on demand and closed afterwards.

#include "app/menubar1.h"
#include "app/modulevalues.h"
#include "app/startup.h"
#include "app/vantrelo.h"
#include "app/window1.h"
#include "framework/quitsignals.h"
#include "support/temphome.h"

#include <QGuiApplication>
#include <memory>
#include <ostream>

// Texts show as texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

class AppTest : public TestSupport::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // Tests close windows themselves; that must not end a later event loop.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // An earlier test's closed main window asked the program to quit.
        Framework::ForgetQuitRequest();
        Module1::_InitModuleValues();
        Startup::_NewAppInstance();
        Startup::_ApplicationAddMenuHandlers();
    }
    void TearDown() override {
        delete Window1::current();
        std::unique_ptr<Vantrelo> app(App());
        RegisterApp(nullptr);
        TempHomeTest::TearDown();
    }
    // A main window built and opened, as start-up makes it.
    Window1 *openWindow() {
        App()->Event_Open();
        auto *w = new Window1;
        w->Open();
        // The codec list comes after the opening, as on a first start.
        w->WaitForCodecList();
        return w;
    }
};
