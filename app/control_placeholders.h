// Control classes whose real implementation comes with the pages, custom controls and devices.
// Until then each is a plain container that carries the element's class name, so the layouts build,
// the control names resolve and the dispatch finds its senders. When a class is built for real,
// its block here is deleted and control_factory.cpp includes the real header instead; the tables
// there stay as they are. Every class of the tables is built now: no block is left.
#pragma once

#include <QWidget>

namespace orvid {
} // namespace orvid
