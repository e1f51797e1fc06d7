#pragma once

class QueueController;
class TFrmVellora;
class VariantListActions;

// Ties the download queue and the playlist window to the main window: the queue's menu item and
// status line, the variant rows' "Add to queue", playlist links, and the offer to continue what
// the last run left unfinished.
QueueController *attachQueue(TFrmVellora *window, VariantListActions *variantActions);
