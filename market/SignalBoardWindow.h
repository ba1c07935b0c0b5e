#pragma once

#include "market/ForecastFollower.h"
#include "market/GridView.h"
#include "marketsession/SignalChanges.h"

#include <QList>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;

namespace qrx {

class ForecastAgeLabel;
class SignalBoardModel;

/// The signal board ("Signal Board"): every instrument's signal and figures at a glance,
/// one row per instrument (marketsession/SignalBoardModel), grouped by market window or
/// not as the "Keep groups" box says. A header click sorts by that column, a second
/// reverses it; from the keys, the grid menu (the Menu key) sorts by the current cell's
/// column the same way. Enter or a double-click on a row asks for that instrument's market
/// window (instrumentChosen); Ctrl+Enter or Track Record in the grid menu opens the row's
/// track record (requestTrackRecord); Ctrl+C or Copy in the grid menu copies the selected
/// rows, or the current one, as tab-separated text. The grid's keys and menu are GridView's.
///
/// Above the grid, `ForecastAge` says which file the board shows, its newest date and its
/// age (ForecastAgeLabel). The Change column says how each signal changed from the file
/// before (showChanges); until it is told, as at start-up, it marks the signals whose
/// period began on the file's newest date as new.
///
/// A child window of the main window like the market windows: it maximises its sub-window
/// when first shown and fills itself from the forecast session of appState() as it is made,
/// and again from a newer file's (followForecast).
class SignalBoardWindow : public QWidget, public ForecastFollower {
    Q_OBJECT
public:
    explicit SignalBoardWindow(QWidget* parent = nullptr);
    ~SignalBoardWindow() override;

    /// Reads every instrument's figures again from the current forecast session of
    /// appState() and shows them, keeping the sort, the grouping, the selected rows, the
    /// current instrument and column, and the widths the user gave columns (the others fit
    /// the new figures).
    void refill();
    /// A new forecast file switched in while the board is open: refill().
    void followForecast() override { refill(); }
    /// How the signals changed from the file before to the one shown (compareBoards);
    /// kept for later refills until the next call.
    void showChanges(std::vector<SignalChange> changes);
    /// A new day: the file's age said again from appState() (its forecastAgeDays).
    void followNewDay() override;
    ForecastAgeLabel* forecastAge() const { return m_forecastAge; }

    SignalBoardModel* model() const { return m_model; }
    GridView* view() const { return m_view; }
    QCheckBox* keepGroups() const { return m_keepGroups; }
    QMenu* menu() const;

    /// The instrument of the current row, or 0.
    qint16 currentInstrument() const;
    /// Makes an instrument's row the current one.
    void setCurrentInstrument(qint16 id);
    /// The header line and the selected rows (the current row when none is selected).
    QString selectionText() const;
    void copySelection() const;
    /// As a click on the current cell's column header: sorts by it, or reverses its sort.
    void sortByCurrentColumn();

signals:
    /// The user chose a row (Enter, double-click): open the instrument's market window.
    void instrumentChosen(qint16 id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applySpans();
    void applyChanges();
    /// Each column as wide as its widest cell, but those the user made wider or narrower.
    void fitColumns();
    QList<qint16> selectedInstruments() const;
    void selectInstruments(const QList<qint16>& ids);
    void chooseRow(int row);

    SignalBoardModel* m_model;
    GridView* m_view;
    QCheckBox* m_keepGroups;
    ForecastAgeLabel* m_forecastAge;
    QAction* m_sortAction;
    bool m_loaded = false;
    bool m_fitting = false;
    std::map<int, int> m_userWidths; ///< column -> width, for the columns the user sized
    std::optional<std::vector<SignalChange>> m_changes;
};

} // namespace qrx
