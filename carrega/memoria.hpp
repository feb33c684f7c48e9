// Memory that runs out while the dialogue changes a map the loader keeps.
//
// The loader replaces the global operator new: it asks malloc, and when
// malloc fails it calls the loader's hook once, then the new-handler as the
// standard operator does (the dialogue's ends the process).
#pragma once

// From now on, the first allocation that fails frees a reserve set aside
// here, for the hook's own needs, and then calls ao_faltar, once, before
// the new-handler.
void guarda_reserva(void (*ao_faltar)());
// The hook gone and the reserve freed.
void larga_reserva();
