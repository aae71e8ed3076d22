/*
 * Holds received bytes as one string with a read offset: Append adds bytes at the end, FindLine
 * locates the next line end in the unread part, and Take consumes bytes from the front. Compaction
 * happens only at the start of Append, so consumed bytes stay until the next append.
 */
#include "update/net/line_buffer.h"

#include <algorithm>

void TLineBuffer::Compact()
{
    if (start_ > 0) {
        data_.erase(0, start_);
        start_ = 0;
    }
}

void TLineBuffer::Append(std::string_view data, bool edit, bool echoOn, const std::string& lineEnd, std::string& echo)
{
    Compact();
    if (!edit) {
        data_.append(data);
        if (echoOn)
            echo.append(data);
        return;
    }
    for (const char c : data) {
        // In edit mode a backspace is never stored; it deletes the last byte, and the echo erases
        // it on the peer's screen.
        if (c == '\b') {
            // Never across the end of an earlier line.
            const bool atLineStart = !lineEnd.empty() && data_.size() >= lineEnd.size()
                && data_.compare(data_.size() - lineEnd.size(), lineEnd.size(), lineEnd) == 0;
            if (!data_.empty() && !atLineStart) {
                data_.pop_back();
                if (echoOn)
                    echo.append("\b \b");
            }
        } else if (c == '\t') {
            const size_t lineStart = lineEnd.empty() ? std::string::npos : data_.rfind(lineEnd);
            const size_t column
                = lineStart == std::string::npos ? data_.size() : data_.size() - (lineStart + lineEnd.size());
            // The column counts from just after the last lineEnd: "x\r\nabc" is column 3 and gets
            // 5 blanks, and "ab" with no line end is column 2 and gets 6.
            const size_t blanks = 8 - column % 8;
            data_.append(blanks, ' ');
            if (echoOn)
                echo.append(blanks, ' ');
        } else {
            data_.push_back(c);
            if (echoOn)
                echo.push_back(c);
        }
    }
}

size_t TLineBuffer::FindLine(const std::string& lineEnd, size_t from) const
{
    if (lineEnd.empty())
        return 0;
    const std::string_view view(data_.data() + start_, Size());
    const size_t p = view.find(lineEnd, std::min(from, view.size()));
    // The result counts from the unread start, so it can be passed straight to Take.
    return p == std::string_view::npos ? 0 : p + lineEnd.size();
}

size_t TLineBuffer::Take(size_t n, std::string* out)
{
    n = std::min(n, Size());
    if (out)
        out->append(data_.data() + start_, n);
    start_ += n;
    // When everything is consumed the string is emptied, so a later Compact has nothing to move.
    if (start_ == data_.size())
        Clear();
    return n;
}
