/*
 * A move-only owner of one descriptor: moving hands the number over and leaves -1 in the source,
 * so only one handle ever closes it.
 */
#pragma once

#include <utility>

// Owns one open descriptor and closes it when it goes.
class FolderHandle {
public:
    FolderHandle() = default;
    explicit FolderHandle(int fd) : fd_(fd) {}
    ~FolderHandle() { reset(); }
    FolderHandle(FolderHandle &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FolderHandle &operator=(FolderHandle &&other) noexcept
    {
        // Without this check a self-move would close the descriptor it is about to keep.
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};
