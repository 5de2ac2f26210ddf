// Start-up probes for the benchmark and the screenshots, switched on by the environment:
//  ORVID_FIRST_FRAME_REPORT=1  writes "orvid-first-frame <ms>" to standard error when the main
//                              window has drawn its first frame (ms since the process started);
//                              ORVID_EXIT_AFTER_FIRST_FRAME=1 then ends the program.
//  ORVID_SCREENSHOT_DIR=<dir>  once the window shows, saves PNG pictures of the main window (in each
//                              language, at DPI 144) and the tray menu into <dir> and ends the
//                              program.
//  ORVID_PROBE_LIGHT_MODE=<mode>  two seconds after the start, every device whose command channel
//                              is open gets that light mode (at full brightness, the speed of
//                              ORVID_PROBE_LIGHT_SPEED, 0-4) and its light thread; then
//                              ORVID_PROBE_WINDOW=hidden hides the window as the tray icon does and
//                              =minimised minimises it. It writes "orvid-probe-ready devices=<n>
//                              visible=<0|1> active=<0|1>" to standard error (the CPU benchmark
//                              waits for it). ORVID_PROBE_MOUSE_LIGHT_MODE=<mode> gives a mouse
//                              that mode instead (its modes are numbered its own way), and
//                              ORVID_PROBE_PAGE=mouse shows the mouse's page.
#pragma once

namespace orvid {

class CMainWnd;

// Called first thing in main: the probes measure from here.
void StartStartupClock();
void InstallStartupProbes(CMainWnd* window);

} // namespace orvid
