#include "carrega/memoria.hpp"

#include <cstdlib>
#include <new>

namespace {

// Enough for the names and the messages of a save, and for its line under -u.
constexpr std::size_t RESERVA = 1 << 20;

void* reserva = nullptr;
void (*gancho)() = nullptr;

}  // namespace

void guarda_reserva(void (*ao_faltar)())
{
    if (!reserva)
        reserva = std::malloc(RESERVA);
    gancho = ao_faltar;
}

void larga_reserva()
{
    gancho = nullptr;
    std::free(reserva);
    reserva = nullptr;
}

void* operator new(std::size_t n)
{
    if (n == 0)
        n = 1;
    for (;;) {
        if (void* p = std::malloc(n))
            return p;
        // Once only: the hook may allocate, and must not come back here;
        // the new-handler comes next, as it would have without the hook.
        if (void (*g)() = gancho) {
            std::free(reserva);
            reserva = nullptr;
            gancho = nullptr;
            g();
        }
        std::new_handler h = std::get_new_handler();
        if (!h)
            throw std::bad_alloc();
        h();
    }
}

void* operator new[](std::size_t n)
{
    return ::operator new(n);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
