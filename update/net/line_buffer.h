#pragma once
// Received bytes of a line-mode socket: appended as they arrive (optionally
// edited as a terminal would), cut into lines at the line end.
#include <cstddef>
#include <string>
#include <string_view>

class TLineBuffer
{
public:
    // Appends bytes; with edit, backspace removes the previous character and
    // tab becomes blanks up to the next multiple of 8 columns. What should be
    // echoed to the peer is added to echo.
    void Append(std::string_view data, bool edit, bool echoOn, const std::string& lineEnd, std::string& echo);
    // Length of the first line including lineEnd, searching from `from`;
    // 0 when there is no complete line.
    size_t FindLine(const std::string& lineEnd, size_t from) const;
    // Removes up to n bytes from the front into out (when given).
    size_t Take(size_t n, std::string* out);
    size_t Size() const { return data_.size() - start_; }
    const char* Data() const { return data_.data() + start_; }
    void Clear()
    {
        data_.clear();
        start_ = 0;
    }

private:
    // Moves the unread rest to the front once per append, not once per line.
    void Compact();

    std::string data_;
    size_t start_ = 0;
};
