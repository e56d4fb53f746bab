// The properties dialog and the command "Uprav" that fills and opens it.
#include "dorvanka.h"

void TForm1::bm_UpravClick(QObject*) {}
