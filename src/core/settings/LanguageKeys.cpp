/*
 * Builds the key table once, in list order, from the same list as the Key:: constants.
 */
#include "settings/LanguageKeys.h"

const QList<LanguageKey> &languageKeys()
{
#define VELLORA_LANGUAGE_KEY_ROW(name, arguments) {Key::name, arguments},
    static const QList<LanguageKey> keys = {VELLORA_LANGUAGE_KEYS(VELLORA_LANGUAGE_KEY_ROW)};
#undef VELLORA_LANGUAGE_KEY_ROW
    return keys;
}
