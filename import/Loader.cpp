#include "import/Loader.h"

#include "platform/format_settings.h"

int LoadErrors = 0;

void LoadFileToDataSet(const std::string& fileName, char delimiter, platform::TSimpleDataSet& dataSet) {
    LoadFileToDataSet(fileName, delimiter, dataSet, platform::FormatSettings());
}

void LoadFileToDataSet(const std::string& /*fileName*/, char /*delimiter*/, platform::TSimpleDataSet& /*dataSet*/,
                       const platform::RegionalSettings& /*settings*/) {
    throw platform::Exception("not built yet");
}
