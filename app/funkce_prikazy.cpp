// The function commands of the function list window: derivative, value at the chosen point,
// tangent and the Taylor dialog.
#include "seznam_fci.h"

void Tfunkce_upravy::b_derivaceClick(QObject*) {}
void Tfunkce_upravy::b_hodnotaClick(QObject*) {}
void Tfunkce_upravy::b_tecnaClick(QObject*) {}
void Tfunkce_upravy::b_taylorClick(QObject*) {}
