#pragma once
// The data source: a read-only table model over a dataset, for a QTableView.
// One column per field in field order, titled with the field's name; rows in
// the dataset's order. Appended rows are announced in one batch per pass of
// the message loop, so a long load does not repaint per row.
#include <QAbstractTableModel>

#include "platform/dataset.h"

namespace platform {

class TDataSource : public QAbstractTableModel, private DataSetObserver {
public:
    explicit TDataSource(QObject* owner = nullptr);
    ~TDataSource() override;

    TSimpleDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TSimpleDataSet* dataSet);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The cell as the grid shows it: text decoded from Windows-1250, dates
    // and numbers in the regional form, empty for a null.
    QString DisplayText(int row, int column) const;
    // Announces rows appended since the last announcement.
    void AnnouncePendingRows();

private:
    void DataSetOpened() override;
    void DataSetClosed() override;
    void RowsAppended() override;
    void Reset();

    TSimpleDataSet* dataSet_ = nullptr;
    int shownRows_ = 0;
    int shownColumns_ = 0;
    bool announcementQueued_ = false;
};

}  // namespace platform
