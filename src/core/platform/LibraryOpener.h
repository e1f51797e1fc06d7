#pragma once

#include <QString>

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
