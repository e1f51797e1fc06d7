#pragma once

class StoredTexts;
struct FrmVelloraUi;

// Puts the language's texts on the main window's controls, from one table of control and key.
// The prerequisite entries are numbered on the Windows 7 family and the sub-menu is named for
// checking the program otherwise.
void retranslateMainWindow(const FrmVelloraUi &ui, const StoredTexts &texts, bool windows7Family);
