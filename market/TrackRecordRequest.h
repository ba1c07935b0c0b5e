#pragma once

#include <QtGlobal>
#include <functional>

namespace qrx {

// What the windows of this layer tell the main window's navigation about the track
// record, which they can't reach themselves: a request for an instrument's track record
// window, and that an instrument has been chosen (which the track record's button follows).

/// Asks for an instrument's track record window (the signal board's row, a market
/// window's grid menu). The navigation answers after the key press or menu item that
/// asked has run, since it closes the window that asked.
void requestTrackRecord(qint16 id);
/// The navigation's answer; until one is set, a request does nothing.
void setTrackRecordHandler(std::function<void(qint16 id)> handler);

/// A market window's refresh cycle has chosen an instrument (appState().currentInstrumentId).
void tellInstrumentChosen();
void setInstrumentChosenHandler(std::function<void()> handler);

} // namespace qrx
