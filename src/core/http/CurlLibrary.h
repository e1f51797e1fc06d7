#pragma once

#include <QString>

#include <curl/curl.h>

// libcurl, opened on the first transfer instead of at program start: its dependencies (TLS,
// Kerberos, LDAP, SSH and more) would otherwise all be mapped and relocated before the main
// window appears, for a program that often runs minutes before its first request.
struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURL *(*easy_init)();
    CURLcode (*easy_setopt)(CURL *curl, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL *curl);
    CURLcode (*easy_getinfo)(CURL *curl, CURLINFO info, ...);
    void (*easy_cleanup)(CURL *curl);
    const char *(*easy_strerror)(CURLcode code);
    curl_slist *(*slist_append)(curl_slist *list, const char *text);
    void (*slist_free_all)(curl_slist *list);

    // The library, opened and globally initialised once per process; null when it cannot be
    // loaded, with the reason in loadError(). Safe to call from any thread.
    static const CurlLibrary *get();
    static QString loadError();
};
