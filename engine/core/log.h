#pragma once
// The engine log: info, warning and error entries, written to the console, to an optional text
// file (one entry per line: "info|warning|error<TAB>text") and kept in memory so that tests and
// the snapshot can read them. Texts are UTF-8 and written exactly as given.
//
// Memory keeps only the most recent entries (kDefaultMemoryLimit unless set, and at most
// kMemoryBytes of text): some game systems write a line on every pulse, and a long battle must
// not grow memory without bound. The file and the console get every entry.
//
// Writing allocates nothing once the log has made its memory (at the first entry): texts are
// copied into a ring of bytes, and the formatting calls (infof...) format into a buffer the log
// keeps.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

namespace engine {

enum class LogLevel { Info, Warning, Error };
const char* LogLevelName(LogLevel level);  // "info", "warning", "error"

struct LogEntry {
    LogLevel level;
    // Kept in the log's memory: valid until the entry is dropped (see Log::entries).
    std::string_view text;
};

class Log;

// The entries the log keeps in memory, oldest first; read through Log::entries().
class LogEntries {
public:
    class Iterator {
    public:
        using value_type = LogEntry;
        using difference_type = std::ptrdiff_t;
        Iterator(const LogEntries* owner, std::size_t i) : owner_(owner), i_(i) {}
        const LogEntry& operator*() const { return (*owner_)[i_]; }
        const LogEntry* operator->() const { return &(*owner_)[i_]; }
        Iterator& operator++() { return ++i_, *this; }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }

    private:
        const LogEntries* owner_;
        std::size_t i_;
    };

    explicit LogEntries(const Log& log) : log_(&log) {}
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    const LogEntry& operator[](std::size_t i) const;
    const LogEntry& front() const { return (*this)[0]; }
    const LogEntry& back() const { return (*this)[size() - 1]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    const Log* log_;
};

class Log {
public:
    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Adds the text file sink; returns false (and logs an error) when the file cannot be opened.
    bool openFile(const std::string& file);
    void setConsole(bool on);

    void write(LogLevel level, std::string_view text);
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }

    // Formatted in place: no allocation for lines the log's buffer holds (it keeps the largest).
    // The format string is checked where it is written; the formatting itself is in log.cpp.
    template <class... A>
    void writef(LogLevel level, fmt::format_string<A...> f, A&&... a) {
        vwritef(level, f, fmt::make_format_args(a...));
    }
    void vwritef(LogLevel level, fmt::string_view f, fmt::format_args args);
    template <class... A>
    void infof(fmt::format_string<A...> f, A&&... a) {
        writef(LogLevel::Info, f, std::forward<A>(a)...);
    }
    template <class... A>
    void warningf(fmt::format_string<A...> f, A&&... a) {
        writef(LogLevel::Warning, f, std::forward<A>(a)...);
    }
    template <class... A>
    void errorf(fmt::format_string<A...> f, A&&... a) {
        writef(LogLevel::Error, f, std::forward<A>(a)...);
    }

    static constexpr std::size_t kDefaultMemoryLimit = 20000;
    // Text kept in memory, all entries together; the oldest go first to make room. A single
    // text longer than a sixteenth of it is kept cut to that length.
    static constexpr std::size_t kMemoryBytes = std::size_t(2) << 20;

    // The most recent entries since start (or the last clear), oldest first. Entries and their
    // texts stay valid until newer ones push them out of memory or the entries are cleared.
    LogEntries entries() const { return LogEntries(*this); }
    void clearEntries();
    // How many entries memory keeps (at least 1); older ones are dropped first.
    void setMemoryLimit(std::size_t entries);
    std::size_t memoryLimit() const { return limit_; }
    // Entries dropped from memory so far (they are still in the file and on the console).
    std::size_t droppedEntries() const { return dropped_; }
    // Convenience for tests: entries of one level, texts only.
    std::vector<std::string> texts(LogLevel level) const;
    bool contains(const std::string& text) const;

private:
    friend class LogEntries;
    void keep(LogLevel level, std::string_view text);
    void dropOldest();
    std::size_t offsetOf(const LogEntry& e) const;

    // The console and file loggers and the text memory, in log.cpp. Owned (deleted by ~Log); a
    // plain pointer keeps <memory> and the logging library out of a header most files include.
    struct Backend;
    Backend* backend_;
    bool consoleOn_ = true;
    // Memory: `ring_` holds limit_ slots, `count_` of them used from `head_` on; texts are in the
    // backend's bytes, laid one after another from where the last one ended (`tail_`), starting
    // again at the front when the next does not fit before the end.
    std::vector<LogEntry> ring_;
    std::size_t head_ = 0, count_ = 0;
    std::size_t tail_ = 0;
    std::size_t limit_ = kDefaultMemoryLimit;
    std::size_t dropped_ = 0;
    std::string format_;  // reused by writef: clear() keeps its capacity
};

}  // namespace engine
