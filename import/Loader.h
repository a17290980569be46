#pragma once
// The text-file loader: reads one delimited 8-bit text file into an open
// dataset, field by field with conversion by field kind, then applies the
// new rows to the dataset's table, allowing no error.
#include <string>

#include "platform/dataset.h"
#include "platform/regional.h"

// The load-error flag: 0 when nothing stands in the way of an import. Every
// problem that a load reports sets it to 1; the load command clears it.
extern int LoadErrors;

// Under the program's regional settings.
void LoadFileToDataSet(const std::string& fileName, char delimiter, platform::TSimpleDataSet& dataSet);
void LoadFileToDataSet(const std::string& fileName, char delimiter, platform::TSimpleDataSet& dataSet,
                       const platform::RegionalSettings& settings);
