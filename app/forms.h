// The program's windows. Each exists once, from start-up to the end of the program, and is
// reached through its instance variable here (a namespace, since a global named `main` is not
// allowed).
#pragma once

#include <vector>

class QWidget;
class TForm1;
class Tgrafika;
class Tmain;
class Tpridani_fce;
class Tfunkce_upravy;
class Tcredits;
class Tpomoc;
class Tdialog_uprav;
class TTaylor_f;

namespace forms {

extern TForm1* Form1;
extern Tgrafika* grafika;
extern Tmain* main;
extern Tpridani_fce* pridani_fce;
extern Tfunkce_upravy* funkce_upravy;
extern Tcredits* credits;
extern Tpomoc* pomoc;
extern Tdialog_uprav* dialog_uprav;  // the properties dialog
extern TTaylor_f* Taylor_f;          // the Taylor dialog

// The windows in the order of their creation.
const std::vector<QWidget*>& created();

}  // namespace forms
