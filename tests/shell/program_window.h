// The main window of a test program, in process, on the simulator's devices: the fixtures that drive
// the window with plugged devices derive from ProgramWindowTest and open it in their SetUp:
//
//     ASSERT_NO_FATAL_FAILURE(StartProgram());
//     ... (the fixture's own files and hooks)
//     ASSERT_NO_FATAL_FAILURE(Plug({"keyboard", "mouse"}));
//     ASSERT_NO_FATAL_FAILURE(OpenWindow(QSize(1000, 640)));
#pragma once

#include "app/device_list.h"
#include "app/device_vectors.h"
#include "app/main_wnd.h"
#include "devices/corvane_usb_device.h"
#include "tests/devsim/devsim_fixture.h"
#include "tests/shell/program_setup.h"
#include "tests/shell/qt_app.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace orvid::test {

class ProgramWindowTest : public ::testing::Test
{
protected:
    // Points the program at this test's simulator and readies it. The window of an earlier test
    // ended the application's loop on closing, which would end every later modal loop at once:
    // the loop is let run again.
    void StartProgram()
    {
        ASSERT_TRUE(sim.running());
        setenv("ORVID_DEVSIM", sim.folder().c_str(), 1);
        SetUpProgram();
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // Plugs the devices into the simulator (a refused plug fails the test).
    void Plug(std::initializer_list<const char*> devices)
    {
        for (const char* device : devices)
            sim.run({"plug", device});
    }

    // Opens the main window at `size` and waits until it is shown (its device list is made by then).
    void OpenWindow(QSize size)
    {
        wnd = std::make_unique<CMainWnd>();
        ASSERT_TRUE(wnd->Create(nullptr, QStringLiteral("Orvid Sync"), QRect(QPoint(0, 0), size), false));
        ASSERT_TRUE(WaitFor([&] { return wnd->isVisible(); }));
    }

    void TearDown() override
    {
        if (wnd && !wnd->IsDestroyed())
            wnd->Close();
        wnd.reset();
    }

    // The first device of a class the window knows, or none.
    CCorvaneUSBDevice* First(DeviceClass cls)
    {
        auto v = wnd->DeviceList().Devices().Snapshot(cls);
        return v.empty() ? nullptr : v.front();
    }

    Devsim sim;
    std::unique_ptr<CMainWnd> wnd;
};

} // namespace orvid::test
