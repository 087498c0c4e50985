#include "engine/core/log.h"

#include <algorithm>
#include <cstring>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

namespace {
spdlog::level::level_enum ToSpd(LogLevel l) {
    switch (l) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}
}  // namespace

Log::Log() {
    // Not registered globally: several engines may live in one test process.
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    console_ = std::make_shared<spdlog::logger>("mergefront", sink);
    console_->set_pattern("%^[%l]%$ %v");
    console_->set_level(spdlog::level::info);
}

Log::~Log() {
    if (file_) file_->flush();
}

bool Log::openFile(const std::filesystem::path& file) {
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), true);
        file_ = std::make_shared<spdlog::logger>("mergefront-file", sink);
        file_->set_pattern("%v");
        file_->flush_on(spdlog::level::info);
        return true;
    } catch (const std::exception& e) {
        error("log: cannot open '" + file.string() + "' for writing: " + e.what());
        return false;
    }
}

void Log::setConsole(bool on) {
    consoleOn_ = on;
}

void Log::write(LogLevel level, std::string_view text) {
    if (consoleOn_) console_->log(ToSpd(level), "{}", text);
    if (file_) file_->info("{}\t{}", LogLevelName(level), text);
    keep(level, text);
}

void Log::keep(LogLevel level, std::string_view text) {
    if (ring_.empty()) {
        ring_.resize(limit_);
        bytes_ = std::make_unique_for_overwrite<char[]>(kMemoryBytes);
    }
    const std::size_t n = std::min(text.size(), kMemoryBytes / 16);
    if (count_ == limit_) dropOldest();
    // Texts of the lap before lie from tail_ to the end and are the oldest, in order: those in
    // the way of the new text go.
    if (tail_ + n > kMemoryBytes) {
        while (count_ > 0 && offsetOf(ring_[head_]) >= tail_) dropOldest();
        tail_ = 0;
    }
    while (count_ > 0 && offsetOf(ring_[head_]) >= tail_ && offsetOf(ring_[head_]) < tail_ + n)
        dropOldest();
    char* at = bytes_.get() + tail_;
    // memmove: the text may be one of the log's own entries.
    if (n > 0) std::memmove(at, text.data(), n);
    ring_[(head_ + count_) % limit_] = LogEntry{level, std::string_view(at, n)};
    ++count_;
    tail_ += n;
}

void Log::dropOldest() {
    head_ = (head_ + 1) % limit_;
    --count_;
    ++dropped_;
}

void Log::clearEntries() {
    head_ = count_ = tail_ = 0;
}

void Log::setMemoryLimit(std::size_t entries) {
    const std::size_t limit = entries < 1 ? 1 : entries;
    if (limit == limit_) return;
    while (count_ > limit) dropOldest();
    if (!ring_.empty()) {
        std::vector<LogEntry> ring(limit);
        for (std::size_t i = 0; i < count_; ++i) ring[i] = ring_[(head_ + i) % limit_];
        ring_ = std::move(ring);
        head_ = 0;
    }
    limit_ = limit;
}

std::vector<std::string> Log::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& e : entries())
        if (e.level == level) out.emplace_back(e.text);
    return out;
}

bool Log::contains(const std::string& text) const {
    for (auto& e : entries())
        if (e.text == text) return true;
    return false;
}

std::size_t LogEntries::size() const {
    return log_->count_;
}

const LogEntry& LogEntries::operator[](std::size_t i) const {
    return log_->ring_[(log_->head_ + i) % log_->limit_];
}

}  // namespace engine
