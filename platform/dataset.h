#pragma once
// The client dataset: a query run on the connection, its rows held in
// memory, new rows appended and posted into a cache, and the cache applied
// to the table under the query in one transaction, all or none.
#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/connection.h"
#include "platform/date.h"
#include "platform/errors.h"
#include "platform/fields.h"
#include "platform/regional.h"
#include "platform/row_store.h"

namespace platform {

class TSimpleDataSet;

class TField {
public:
    TField(TSimpleDataSet* dataSet, int index, std::string name, TFieldType type, int size, bool required);

    const std::string& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    int Size() const { return size_; }  // bytes, for text fields
    bool Required() const { return required_; }
    int Index() const { return index_; }

    // Assignments to the row being edited.
    // As text, converted the way the field's kind takes a text: a text
    // field cut to its size; a date, number or integer by the regional
    // conversions; a boolean from "True"/"False" in any case or a number.
    // A text the field cannot take: "Invalid value for field '%s'".
    void SetAsString(std::string_view text);
    // The same under the given regional settings instead of the program's.
    void SetAsString(std::string_view text, const RegionalSettings& settings);
    void SetAsDate(const CivilDate& date);
    void SetAsFloat(double value);
    void SetAsInteger(int32_t value);
    void SetAsBoolean(bool value);
    void Clear();

    bool IsNull() const;  // of the row being edited

private:
    FieldValue& Edit();
    [[noreturn]] void InvalidValue() const;

    TSimpleDataSet* dataSet_;
    int index_;
    std::string name_;
    TFieldType type_;
    int size_;
    bool required_;
};

struct TParam {
    std::string Name;
    ParamValue Value;  // text; null unless set
    void SetAsString(std::string text) { Value = std::move(text); }
};

enum class TDataSetState { dsInactive, dsBrowse, dsInsert };
enum class TUpdateKind { ukModify, ukInsert, ukDelete };
enum class TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

// Told of what changes the rows a dataset shows.
class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    virtual void DataSetOpened() = 0;
    virtual void DataSetClosed() = 0;
    virtual void RowsAppended() = 0;
};

class TSimpleDataSet : public QObject {
public:
    explicit TSimpleDataSet(QObject* owner = nullptr);
    ~TSimpleDataSet() override;

    std::string Name;  // the component's name, in failure messages
    TSQLConnection* Connection = nullptr;
    int MaxBlobSize = -1;

    // The query; ":name" markers become bound parameters, by position.
    void SetCommandText(const std::string& text);
    const std::string& CommandText() const { return commandText_; }
    std::vector<TParam>& Params() { return params_; }
    // Names are matched without regard to letter case.
    TParam& ParamByName(const std::string& name);

    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    TDataSetState State() const { return state_; }
    bool IsEmpty() const { return RecordCount() == 0; }
    std::size_t RecordCount() const { return rows_.Count(); }

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // "List index out of bounds (%d)" beyond the last field.
    TField& Fields(int index);
    TField* FindField(const std::string& name);

    // A new empty row at the end, which becomes the row being edited.
    void Append();
    // Into the cache; "Field '%s' must have a value" for an unset required field.
    void Post();
    void Cancel();

    // Rows posted and not yet applied.
    std::size_t ChangeCount() const { return rows_.Count() - firstPending_; }
    // Applies the cache of new rows to the table under the query, in one
    // transaction; stops at the first row the server refuses, reports it
    // through OnReconcileError and rolls back. Returns the count of errors.
    int ApplyUpdates(int maxErrors);

    std::function<void(TSimpleDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                       TReconcileAction& Action)>
        OnReconcileError;

    const RowStore& Rows() const { return rows_; }
    CellView Cell(std::size_t row, int field) const { return rows_.Cell(row, static_cast<std::size_t>(field)); }
    // The table the rows are applied to, as the server names it.
    const std::string& UpdateTableName() const { return updateTable_; }
    // The cached row that the last apply's refusal named.
    std::size_t ReconciledRow() const { return reconciledRow_; }

    void AddObserver(DataSetObserver* observer);
    void RemoveObserver(DataSetObserver* observer);

private:
    friend class TField;
    void CheckActive() const;
    void BuildFields(const PGresult* result);
    void ReadRows(const PGresult* result);
    void ReadTableMetadata(const PGresult* result);
    template <class Event>
    void Notify(Event event);

    std::string commandText_;
    std::string sql_;  // with $n in place of the markers
    std::vector<TParam> params_;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<FieldValue> editRow_;
    TDataSetState state_ = TDataSetState::dsInactive;
    RowStore rows_;
    std::size_t firstPending_ = 0;
    std::size_t reconciledRow_ = 0;
    unsigned generation_ = 0;  // grows at every open and close
    std::string updateTable_;  // quoted, schema-qualified
    std::vector<DataSetObserver*> observers_;
};

}  // namespace platform
