#pragma once

#include "download/FrmDownloading.h"

class TFrmVellora;
class VariantListActions;

// Ties the main window to the download window and to the variant list's clicks: what the
// download window changes on the main window while a job runs, and the list's actions.
DownloadWindowHost downloadHostFor(TFrmVellora *window);
VariantListActions *attachVariantListActions(TFrmVellora *window);
