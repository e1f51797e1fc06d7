#pragma once

#include <QString>

#include <mutex>

// Opens a shared library by its soname and looks up its functions, keeping the first reason
// something failed. For libraries opened on first use instead of at program start.
class LibraryOpener {
public:
    explicit LibraryOpener(const char *soname);

    bool isOpen() const { return handle_ != nullptr; }
    const QString &failure() const { return failure_; }

    // Sets target to the named function; false (and the reason kept) when the library lacks it.
    template <typename Function>
    bool resolve(const char *name, Function &target)
    {
        target = reinterpret_cast<Function>(symbol(name));
        return target != nullptr;
    }

private:
    void *symbol(const char *name);

    const char *soname_;
    void *handle_ = nullptr;
    QString failure_;
};

// A library's functions, looked up once per process on first use, from any thread. The loader
// fills them and says whether they can be used, keeping the reason when not.
template <typename Functions>
class LoadedOnce {
public:
    using Loader = bool (*)(Functions &functions, QString &failure);
    explicit LoadedOnce(Loader load) : load_(load) {}

    // Null when the library cannot be used.
    const Functions *get()
    {
        std::call_once(once_, [this] { usable_ = load_(functions_, failure_); });
        return usable_ ? &functions_ : nullptr;
    }
    QString failure()
    {
        get();
        return failure_;
    }

private:
    Loader load_;
    std::once_flag once_;
    Functions functions_{};
    QString failure_;
    bool usable_ = false;
};
