#include "import/Loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/format_settings.h"
#include "platform/ui.h"

int LoadErrors = 0;

namespace {

// Of the text after a line's first delimiter, this much is read.
constexpr std::size_t kReadLimit = 999;

[[noreturn]] void CannotOpen(const std::string& fileName, int error) {
    std::error_code ignored;
    std::string fullPath = std::filesystem::absolute(fileName, ignored).lexically_normal().string();
    if (fullPath.empty()) fullPath = fileName;
    throw platform::EFOpenError("Cannot open file \"" + fullPath + "\". " + std::generic_category().message(error));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { ::close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view View() const { return {data.get(), size}; }
};

// The whole file in one buffer of the file's size, read in one go.
FileBytes ReadWholeFile(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) CannotOpen(fileName, errno);
    const FileDescriptor file(fd);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) CannotOpen(fileName, errno);
    const auto capacity = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    FileBytes bytes;
    bytes.data = std::make_unique_for_overwrite<char[]>(capacity);
    // In slices, so that the windows repaint while a large file is read.
    constexpr std::size_t kSlice = std::size_t{4} << 20;
    while (bytes.size < capacity) {
        const ssize_t n =
            ::read(file.get(), bytes.data.get() + bytes.size, std::min(kSlice, capacity - bytes.size));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) CannotOpen(fileName, errno);
        if (n == 0) break;  // the file shrank since fstat
        bytes.size += static_cast<std::size_t>(n);
        platform::Application().ProcessMessages();
    }
    return bytes;
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Lines as views into the text: a line ends at CR, LF or CR LF, and a
// break at the very end adds no line.
class LineSplitter {
public:
    explicit LineSplitter(std::string_view text) : text_(text), nextCr_(Find('\r')), nextLf_(Find('\n')) {}

    bool Next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        // The next CR and the next LF are each found once and kept until
        // passed, so a line costs two memchr scans at most.
        if (nextCr_ < pos_) nextCr_ = Find('\r');
        if (nextLf_ < pos_) nextLf_ = Find('\n');
        std::size_t end = std::min(nextCr_, nextLf_);
        line = text_.substr(pos_, end - pos_);
        if (end < text_.size()) {
            if (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ++end;
            ++end;
        }
        pos_ = end;
        return true;
    }

private:
    std::size_t Find(char c) const {
        if (pos_ >= text_.size()) return text_.size();
        const void* hit = std::memchr(text_.data() + pos_, c, text_.size() - pos_);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data()) : text_.size();
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t nextCr_;
    std::size_t nextLf_;
};

// Only spaces and control characters: such a piece leaves its field unset.
bool IsBlank(std::string_view piece) {
    return std::all_of(piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// A text field cuts what it cannot hold; only spaces may go unreported.
bool IsCutBadly(std::string_view text, int size) {
    const auto n = static_cast<std::size_t>(std::max(size, 0));
    if (text.size() <= n) return false;
    const std::string_view beyond = text.substr(n);
    return beyond.find_first_not_of(' ') != std::string_view::npos;
}

void Report(const std::string& text) {
    LoadErrors = 1;
    platform::ShowMessage(text);
}

std::string TooLongMessage(std::string_view piece, const platform::TField& field) {
    std::string message = "'";
    message += piece;
    message += "' is too long for field '" + field.FieldName() + "' of size " + std::to_string(field.Size());
    return message;
}

// What the operator sees for a piece that did not go into its field.
void ReportField(std::string_view failure, std::string_view remaining, std::string_view piece) {
    std::string text;
    text.reserve(failure.size() + remaining.size() + piece.size() + 2);
    text += failure;
    text += ' ';
    text += remaining;
    text += ' ';
    text += piece;
    Report(text);
}

// Loads the lines of one file into rows of the dataset.
class FileLoader {
public:
    FileLoader(char delimiter, platform::TSimpleDataSet& dataSet, const platform::RegionalSettings& settings)
        : delimiter_(delimiter), dataSet_(dataSet), settings_(settings), currentYear_(platform::CurrentYear()) {}

    void LoadLine(std::string_view line, std::size_t lineNumber) {
        int position = 0;  // counted from 1; 0 before the first field
        std::string_view remaining = line;
        std::size_t found = remaining.find(delimiter_);
        dataSet_.Append();
        do {
            ++position;
            const std::string_view piece =
                found == std::string_view::npos ? std::string_view() : remaining.substr(0, found);
            if (!IsBlank(piece)) AssignPiece(position - 1, piece, remaining);
            const std::size_t from = found == std::string_view::npos ? 0 : found + 1;
            if (remaining.size() - from > kReadLimit) ReportCut(lineNumber);
            remaining = remaining.substr(from, kReadLimit);
            found = remaining.find(delimiter_);
        } while (found != std::string_view::npos);

        // The last piece goes in as text, and a field that refuses it ends the load.
        platform::TField& last = dataSet_.Fields(position);
        last.SetAsString(remaining, settings_);
        if (last.DataType() == platform::TFieldType::ftString && IsCutBadly(remaining, last.Size()))
            ReportField(TooLongMessage(remaining, last), remaining, remaining);

        try {
            dataSet_.Post();
        } catch (const std::exception& failure) {
            Report(std::string(failure.what()).append(remaining));
            dataSet_.Cancel();
        }
    }

private:
    // A piece other than the last, converted by its field's kind; whatever
    // fails is shown and the field stays unset.
    void AssignPiece(int index, std::string_view piece, std::string_view remaining) {
        bool cutBadly = false;
        platform::TField* field = nullptr;
        try {
            field = &dataSet_.Fields(index);
            switch (field->DataType()) {
                case platform::TFieldType::ftDate:
                    dateText_.assign(piece);
                    std::replace(dateText_.begin(), dateText_.end(), '/', '.');
                    field->SetAsDate(platform::StrToDate(dateText_, settings_, currentYear_));
                    break;
                case platform::TFieldType::ftString:
                    field->SetAsString(piece, settings_);
                    cutBadly = IsCutBadly(piece, field->Size());
                    break;
                case platform::TFieldType::ftFloat: field->SetAsFloat(platform::StrToFloat(piece, settings_)); break;
                case platform::TFieldType::ftInteger: field->SetAsInteger(platform::StrToInt(piece)); break;
                default: break;  // other kinds are not read from the file
            }
        } catch (const std::exception& failure) {
            ReportField(failure.what(), remaining, piece);
            return;
        }
        if (cutBadly) ReportField(TooLongMessage(piece, *field), remaining, piece);
    }

    // Once per file: the operator learns that part of a line was dropped.
    void ReportCut(std::size_t lineNumber) {
        if (cutReported_) return;
        cutReported_ = true;
        Report("Line " + std::to_string(lineNumber) +
               ": the text beyond 999 characters after the first delimiter was not read");
    }

    const char delimiter_;
    platform::TSimpleDataSet& dataSet_;
    const platform::RegionalSettings& settings_;
    const int currentYear_;
    std::string dateText_;  // reused, so a date costs no allocation
    bool cutReported_ = false;
};

}  // namespace

void LoadFileToDataSet(const std::string& fileName, char delimiter, platform::TSimpleDataSet& dataSet) {
    LoadFileToDataSet(fileName, delimiter, dataSet, platform::FormatSettings());
}

void LoadFileToDataSet(const std::string& fileName, char delimiter, platform::TSimpleDataSet& dataSet,
                       const platform::RegionalSettings& settings) {
    const FileBytes file = ReadWholeFile(fileName);
    const std::string_view bytes = file.View();
    const std::string_view text = bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));

    FileLoader loader(delimiter, dataSet, settings);
    LineSplitter lines(text);
    std::size_t lineCount = 0;
    for (std::string_view line; lines.Next(line);) {
        loader.LoadLine(line, ++lineCount);
        platform::Application().ProcessMessages();
    }

    // Only text behind the NUL is lost; NUL padding at the end hides nothing.
    if (bytes.find_first_not_of('\0', text.size()) != std::string_view::npos) {
        // The NUL stands on the line after the last one when a break precedes it.
        const bool afterBreak = text.empty() || IsLineBreak(text.back());
        Report("Line " + std::to_string(lineCount + (afterBreak ? 1 : 0)) + ": the text after a NUL byte was not read");
    }
    dataSet.ApplyUpdates(0);
}
