/*
 * Presents a dataset's rows to Qt views as a table model, keeping its own row and column counts
 * for the views. Opening, closing or swapping the dataset resets the model and recounts both,
 * while appended rows only queue a call that later inserts them as one batch. Cell and header
 * requests are answered within those counts, so a row stays blank until it has been announced.
 */
#include "platform/datasource.h"

#include <QMetaObject>

#include "platform/codepage.h"
#include "platform/format_settings.h"

namespace platform {

TDataSource::TDataSource(QObject* owner) : QAbstractTableModel(owner) {}

TDataSource::~TDataSource() {
    // The dataset would otherwise go on notifying an observer that no longer exists.
    if (dataSet_) dataSet_->RemoveObserver(this);
}

void TDataSource::SetDataSet(TSimpleDataSet* dataSet) {
    if (dataSet_) {
        dataSet_->RemoveObserver(this);
        // Left connected, the old dataset's destruction would clear the pointer to its successor.
        disconnect(dataSet_, &QObject::destroyed, this, nullptr);
    }
    dataSet_ = dataSet;
    if (dataSet_) {
        dataSet_->AddObserver(this);
        // A window releases its components in the order they were made, the
        // dataset before its data source: forget it once it is gone.
        connect(dataSet_, &QObject::destroyed, this, [this] {
            // Cleared before Reset, which would otherwise query a dataset whose own members are
            // already destroyed; for the same reason RemoveObserver is not called here.
            dataSet_ = nullptr;
            Reset();
        });
    }
    Reset();
}

void TDataSource::Reset() {
    beginResetModel();
    const bool active = dataSet_ && dataSet_->Active();
    // Both counts change between the begin and end calls, as Qt requires. They take in rows
    // appended so far, so an announcement still queued finds nothing to add.
    shownColumns_ = active ? dataSet_->FieldCount() : 0;
    shownRows_ = active ? static_cast<int>(dataSet_->RecordCount()) : 0;
    endResetModel();
}

void TDataSource::DataSetOpened() { Reset(); }

void TDataSource::DataSetClosed() { Reset(); }

void TDataSource::RowsAppended() {
    // One queued call serves a whole burst of appends, since it reads the total only when it runs.
    if (announcementQueued_) return;
    announcementQueued_ = true;
    // Runs at the next pass of the message loop, with all rows appended till then.
    QMetaObject::invokeMethod(this, [this] { AnnouncePendingRows(); }, Qt::QueuedConnection);
}

void TDataSource::AnnouncePendingRows() {
    // Cleared ahead of the early returns; otherwise one call that found the dataset closed would
    // block every later announcement.
    announcementQueued_ = false;
    if (!dataSet_ || !dataSet_->Active()) return;
    const int total = static_cast<int>(dataSet_->RecordCount());
    if (total <= shownRows_) return;
    // Both bounds are inclusive: with 10 rows shown and 13 held, rows 10 to 12 are inserted.
    beginInsertRows({}, shownRows_, total - 1);
    shownRows_ = total;
    endInsertRows();
}

int TDataSource::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int TDataSource::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownColumns_; }

QString TDataSource::DisplayText(int row, int column) const {
    if (!dataSet_ || !dataSet_->Active() || row < 0 || row >= shownRows_ || column < 0 || column >= shownColumns_)
        return {};
    const CellView cell = dataSet_->Cell(static_cast<std::size_t>(row), column);
    if (cell.isNull) return {};
    switch (dataSet_->Fields(column).DataType()) {
        case TFieldType::ftString:
        case TFieldType::ftUnknown: return FromCp1250(cell.text);
        // The number counts days from 2000-01-01, so 31 is shown as 1 February 2000.
        case TFieldType::ftDate: return QString::fromStdString(DateToStr(CivilFromDays(cell.number), FormatSettings()));
        case TFieldType::ftFloat: return QString::fromStdString(FloatToStr(cell.real, FormatSettings()));
        case TFieldType::ftInteger: return QString::number(cell.number);
        case TFieldType::ftBoolean: return cell.number ? QStringLiteral("True") : QStringLiteral("False");
    }
    return {};
}

QVariant TDataSource::data(const QModelIndex& index, int role) const {
    // The row bound is left to DisplayText; alignment needs only the column.
    if (!index.isValid() || !dataSet_ || !dataSet_->Active() || index.column() >= shownColumns_) return {};
    if (role == Qt::DisplayRole) return DisplayText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        // Numbers stand right-aligned, as the platform's numeric fields show them.
        const TFieldType kind = dataSet_->Fields(index.column()).DataType();
        if (kind == TFieldType::ftFloat || kind == TFieldType::ftInteger)
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant TDataSource::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return QString();  // the row indicator
    if (!dataSet_ || !dataSet_->Active() || section < 0 || section >= shownColumns_) return {};
    return FromCp1250(dataSet_->Fields(section).FieldName());
}

Qt::ItemFlags TDataSource::flags(const QModelIndex& index) const {
    // A view only: nothing would ever apply an edit made in the grid.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace platform
