#pragma once

#include "app/Analysis.h"
#include "download/FrmDownloading.h"

class TFrmVellora;
class VariantListActions;

// Ties the main window to the download window and to the variant list's clicks: what the
// download window changes on the main window while a job runs, and the list's actions.
DownloadWindowHost downloadHostFor(TFrmVellora *window);
VariantListActions *attachVariantListActions(TFrmVellora *window);
// Opens the download window on an analysed second-site page's file (HTTP mode, no variant row).
void startDirectDownload(TFrmVellora *window, const DirectDownloadJob &job);
