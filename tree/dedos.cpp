#include "tree/dedos.hpp"

#include "tree/compara.hpp"
#include "tree/tree.hpp"

static bool em_uso(const tipo_dedos& s)
{
    return s.perdas < PERDAS_MAX || s.perdas % AMOSTRA == 0;
}

static bool livre(const tipo_dedo& d)
{
    return d.altura == 0;
}

static bool so_a_propria(const tipo_degrau& g)
{
    return g.piso == g.no;
}

static tipo_dedo& dedo(tipo_arvore* t, int i)
{
    return t->dedos.dedo[t->dedos.ordem[i]];
}

static tipo_degrau& fundo(tipo_dedo& d)
{
    return degrau(d, d.altura - 1);
}

// Every finger unused, its ring starting afresh, the count of losses kept.
static void solta(tipo_dedos& s)
{
    for (int i = 0; i < DEDOS; ++i) {
        s.ordem[i] = static_cast<std::uint8_t>(i);
        s.dedo[i].altura = 0;
        s.dedo[i].nivel = 0;
        s.dedo[i].topo = 0;
    }
}

void larga_dedos(tipo_arvore* t)
{
    solta(t->dedos);
    t->dedos.perdas = 0;
}

// Whether the step's subtree holds a key that lies below its node's key
// (abaixo) or above it; only the bound on that side can miss it.
static bool guarda(const tipo_degrau& g, const char* chave, bool abaixo)
{
    const tipo_no* limite = abaixo ? g.piso : g.teto;
    if (!limite)
        return true;
    int c = compara(limite->elem.chave, chave);
    return abaixo ? c < 0 : c > 0;
}

// A step more at the bottom of the path.
static void empilha(tipo_dedo& d, const tipo_degrau& g)
{
    if (d.altura == DEGRAUS) {
        // Full: the top step goes, and the next one, a level deeper, is the
        // top now.
        d.topo = (d.topo + 1) & (DEGRAUS - 1);
        d.nivel++;
        d.altura--;
    }
    degrau(d, d.altura++) = g;
}

// Walks down from the last step of the path, whose key compares as c with
// the sought one, each node passed joining the path.
static int desce(tipo_dedo& d, const char* chave, int c)
{
    tipo_degrau g = fundo(d);
    const std::uint32_t fim = d.topo + static_cast<std::uint32_t>(d.altura);
    std::uint32_t passos = 0;
    while (c != 0 && passos < DEGRAUS) {
        tipo_no* prox = c > 0 ? g.no->esq : g.no->dir;
        if (!prox)
            break;
        (c > 0 ? g.teto : g.piso) = g.no;
        g.no = prox;
        d.degraus[(fim + passos++) & (DEGRAUS - 1)] = g;
        c = compara(prox->elem.chave, chave);
    }
    if (c != 0 && passos == DEGRAUS) {
        // A long walk (down a chain) keeps its bounds but no more steps: its
        // end alone is the path, as deep as the walk went.
        const std::int32_t inicio = d.nivel + d.altura - 1;
        for (;;) {
            tipo_no* prox = c > 0 ? g.no->esq : g.no->dir;
            if (!prox)
                break;
            (c > 0 ? g.teto : g.piso) = g.no;
            g.no = prox;
            ++passos;
            c = compara(prox->elem.chave, chave);
            if (c == 0)
                break;
        }
        d.nivel = inicio + static_cast<std::int32_t>(passos);
        d.topo = 0;
        d.altura = 1;
        d.degraus[0] = g;
        return c;
    }
    // A walk longer than the ring's room has overwritten its top steps: the
    // top is now as many levels deeper.
    const std::uint32_t altura = static_cast<std::uint32_t>(d.altura) + passos;
    if (altura > DEGRAUS) {
        const std::uint32_t fora = altura - DEGRAUS;
        d.topo = (d.topo + fora) & (DEGRAUS - 1);
        d.nivel += static_cast<std::int32_t>(fora);
        d.altura = DEGRAUS;
    } else {
        d.altura = static_cast<std::int32_t>(altura);
    }
    return c;
}

// Finger i (in order of use) becomes the first, the ones before it moving
// back one place.
static void na_frente(tipo_arvore* t, int i)
{
    std::uint8_t* o = t->dedos.ordem;
    std::uint8_t x = o[i];
    for (; i > 0; --i)
        o[i] = o[i - 1];
    o[0] = x;
}

// A search that finger i (in order of use) served, paying for itself or not.
static void servida(tipo_arvore* t, int i, bool pagou)
{
    tipo_dedos& s = t->dedos;
    if (pagou)
        s.perdas = 0;
    else
        s.perdas++;
    na_frente(t, i);
}

// Climbs from x to its nearest ancestor that holds x in its right subtree
// (direita) or in its left one, null above the root; false past SUBIDA_MAX
// steps, so a long chain is never climbed.
static bool ancestral(tipo_no* x, bool direita, tipo_no*& a)
{
    for (std::uint32_t passos = 0; passos < SUBIDA_MAX; ++passos) {
        tipo_no* p = x->pai;
        if (!p || (direita ? p->dir : p->esq) == x) {
            a = p;
            return true;
        }
        x = p;
    }
    return false;
}

// A step on the last step g's bound below its key (abaixo) or above it, for
// a bound above the path's top: the bound's own bound on that side is a
// climb away, the other is g's when g's node hangs right under it, else a
// climb too; false if a climb gives up.
static bool no_limite(const tipo_degrau& g, bool abaixo, tipo_degrau& n)
{
    tipo_no* y = abaixo ? g.piso : g.teto;
    n = tipo_degrau{y, nullptr, nullptr};
    tipo_no*& mesmo = abaixo ? n.piso : n.teto;
    tipo_no*& outro = abaixo ? n.teto : n.piso;
    if (!ancestral(y, abaixo, mesmo))
        return false;
    if (g.no->pai == y) {
        outro = abaixo ? g.teto : g.piso;
        return true;
    }
    return ancestral(y, !abaixo, outro);
}

// Where the walk for a key starts from the last step of finger d: the step
// itself when its bounds hold the key, or the step of the bound that is the
// key itself (a bound is where the path last turned that way, so it is on
// the path unless above its top, where a short climb finds its bounds and
// it becomes the path); -1 if neither.  c is how the last step's key
// compares with the key, not 0; it becomes how the start's key does.
static int no_fundo(tipo_dedo& d, const char* chave, int& c)
{
    const tipo_degrau& g = fundo(d);
    const bool abaixo = c > 0;
    const tipo_no* limite = abaixo ? g.piso : g.teto;
    if (!limite)
        return d.altura - 1;
    const int cl = compara(limite->elem.chave, chave);
    if (cl != 0)
        return (cl < 0) == abaixo ? d.altura - 1 : -1;
    c = 0;
    for (int j = d.altura - 2; j >= 0; --j)
        if (degrau(d, j).no == limite)
            return j;
    // Above the top: its depth is the top's less the links up to it.
    std::int32_t acima = 1;
    const tipo_no* x = degrau(d, 0).no->pai;
    for (; x != limite; x = x->pai, ++acima)
        if (!x || acima == static_cast<std::int32_t>(SUBIDA_MAX))
            return -1;
    tipo_degrau n;
    if (!no_limite(g, abaixo, n))
        return -1;
    d.nivel = d.nivel > acima ? d.nivel - acima : 0;
    d.topo = 0;
    d.altura = 1;
    d.degraus[0] = n;
    return 0;
}

// The search from every finger that em_uso lets it try, for pelos_dedos;
// c0, if not 0, is how the first finger's last step compares with the key,
// which its bounds were seen to miss.
[[gnu::noinline]] static bool por_todos(tipo_arvore* t, const char* chave, parada& p, int c0)
{
    tipo_dedos& s = t->dedos;
    // Off, only the first finger's last step is looked at.
    const int tentados = em_uso(s) ? DEDOS : 1;

    // The last step of each finger: its own key, a key its bounds hold, or
    // its bound's own key.
    int lado[DEDOS];
    int vistos = 0;
    for (int i = 0; i < tentados; ++i) {
        tipo_dedo& d = dedo(t, i);
        lado[i] = 0;
        if (i == 0 && c0 != 0) {
            lado[0] = c0;
            ++vistos;
            continue;
        }
        if (livre(d))
            continue;
        tipo_degrau& g = fundo(d);
        int c = compara(g.no->elem.chave, chave);
        ++vistos;
        if (c == 0) {
            p = parada{g.no, 0};
            // The first finger's own key again is no sign of order.
            if (i > 0)
                servida(t, i, true);
            return true;
        }
        if (so_a_propria(g))
            continue;
        lado[i] = c;
        const int j = no_fundo(d, chave, c);
        if (j >= 0) {
            // The steps below the start go; the walk from it takes their place.
            d.altura = j + 1;
            p.c = desce(d, chave, c);
            p.no = fundo(d).no;
            servida(t, i, true);
            return true;
        }
    }
    if (tentados < DEDOS) {
        s.perdas++;
        return false;
    }

    // The climbs: in each path whose top step holds the key, the deepest step
    // that holds it, the steps being nested; the deepest of all wins.
    int melhor = -1;
    int melhor_degrau = 0;
    std::int64_t melhor_nivel = -1;
    for (int i = 0; i < DEDOS; ++i) {
        tipo_dedo& d = dedo(t, i);
        if (lado[i] == 0 || d.altura < 2)
            continue;
        const bool abaixo = lado[i] > 0;
        ++vistos;
        if (!guarda(degrau(d, 0), chave, abaixo))
            continue;
        // The top step holds the key and the last one does not.  Keys in
        // order are mostly held a few steps up, so the search gallops up
        // from the bottom, then halves.
        int sim = 0;
        int nao = d.altura - 1;
        for (int salto = 1; nao - salto > sim; salto *= 2) {
            ++vistos;
            if (guarda(degrau(d, nao - salto), chave, abaixo)) {
                sim = nao - salto;
                break;
            }
            nao -= salto;
        }
        while (nao - sim > 1) {
            int meio = (sim + nao) / 2;
            ++vistos;
            (guarda(degrau(d, meio), chave, abaixo) ? sim : nao) = meio;
        }
        if (static_cast<std::int64_t>(d.nivel) + sim > melhor_nivel) {
            melhor = i;
            melhor_degrau = sim;
            melhor_nivel = static_cast<std::int64_t>(d.nivel) + sim;
        }
    }
    // A climb pays if it skipped more levels than the steps it looked at.
    // A short one that pays moves the finger: the steps below the one that
    // holds the key go and the walk from it takes their place (the forms of
    // one family, each held a few steps up).  Any other leaves the finger
    // where it is, for keys that come back to it (runs woven together, or
    // the capitals of a word list between its other words), and the walk
    // starts a finger of its own.
    if (melhor >= 0) {
        tipo_dedo& d = dedo(t, melhor);
        const bool paga = melhor_nivel > vistos;
        if (paga && d.altura - 1 - melhor_degrau <= static_cast<int>(SUBIDA_MAX)) {
            d.altura = melhor_degrau + 1;
            p.c = desce(d, chave, compara(fundo(d).no->elem.chave, chave));
            p.no = fundo(d).no;
            servida(t, melhor, paga);
            return true;
        }
        if (paga)
            s.perdas = 0;
        else
            s.perdas++;
    } else {
        // No finger holds it: the walk from the root, a loss.
        s.perdas++;
    }

    // The walk for a finger of its own, from the step that holds the key or
    // from the root, in place of a first finger that serves its own key
    // alone, else of the finger used least lately.
    tipo_degrau inicio{root(t), nullptr, nullptr};
    std::int32_t nivel = 0;
    if (melhor >= 0) {
        inicio = degrau(dedo(t, melhor), melhor_degrau);
        nivel = static_cast<std::int32_t>(melhor_nivel);
    }
    tipo_dedo& primeiro = dedo(t, 0);
    const int novo = !livre(primeiro) && so_a_propria(fundo(primeiro)) ? 0 : DEDOS - 1;
    tipo_dedo& d = dedo(t, novo);
    d.topo = 0;
    d.altura = 1;
    d.nivel = nivel;
    d.degraus[0] = inicio;
    p.c = desce(d, chave, compara(inicio.no->elem.chave, chave));
    p.no = fundo(d).no;
    na_frente(t, novo);
    return true;
}

bool pelos_dedos(tipo_arvore* t, const char* chave, parada& p)
{
    // The first finger's last step holding the key, or being it: keys in
    // order, the case to keep short; anything else goes the long way.
    tipo_dedo& d = dedo(t, 0);
    if (livre(d))
        return por_todos(t, chave, p, 0);
    const tipo_degrau& g = fundo(d);
    const int c = compara(g.no->elem.chave, chave);
    if (c == 0) {
        // Its own key again is no sign of order.
        p = parada{g.no, 0};
        return true;
    }
    if (so_a_propria(g)) {
        if (!em_uso(t->dedos)) {
            t->dedos.perdas++;
            return false;
        }
        return por_todos(t, chave, p, 0);
    }
    const tipo_no* limite = c > 0 ? g.piso : g.teto;
    const int cl = limite ? compara(limite->elem.chave, chave) : c > 0 ? -1 : 1;
    if (cl == 0)
        return por_todos(t, chave, p, 0);
    if ((cl < 0) != (c > 0)) {
        if (!em_uso(t->dedos)) {
            t->dedos.perdas++;
            return false;
        }
        return por_todos(t, chave, p, c);
    }
    p.c = desce(d, chave, c);
    p.no = fundo(d).no;
    t->dedos.perdas = 0;
    return true;
}

void dedo_so_proprio(tipo_arvore* t, tipo_no* n)
{
    tipo_dedo& d = dedo(t, 0);
    d.altura = 1;
    d.nivel = 0;
    degrau(d, 0) = tipo_degrau{n, n, n};
}

void dedo_pendurado(tipo_arvore* t, tipo_no* novo)
{
    tipo_dedo& d = dedo(t, 0);
    tipo_degrau g = fundo(d);
    (g.no->esq == novo ? g.teto : g.piso) = g.no;
    g.no = novo;
    empilha(d, g);
}

// Takes step j, whose node sai is about to be spliced out, off the path:
// sai's child, the next step if there is one, takes its place and its
// bounds, and the steps below that it bounded take its bound on that side.
static void sem_o_degrau(tipo_dedo& d, int j, tipo_no* filho)
{
    const tipo_degrau sai = degrau(d, j);
    if (j == d.altura - 1) {
        if (filho)
            degrau(d, j).no = filho;
        else
            d.altura--;
        return;
    }
    for (int k = j + 1; k < d.altura; ++k) {
        tipo_degrau& g = degrau(d, k);
        if (g.piso == sai.no)
            g.piso = sai.piso;
        if (g.teto == sai.no)
            g.teto = sai.teto;
        degrau(d, k - 1) = g;
    }
    d.altura--;
}

void dedos_antes_de_soltar(tipo_arvore* t, tipo_no* sai, tipo_no* filho)
{
    // Off, the fingers are not worth a repair; they stay off.
    if (!em_uso(t->dedos)) {
        solta(t->dedos);
        return;
    }
    for (tipo_dedo& d : t->dedos.dedo) {
        if (livre(d))
            continue;
        const tipo_degrau& topo = degrau(d, 0);
        if (so_a_propria(topo)) {
            if (topo.no == sai)
                d.altura = 0;
            continue;
        }
        // Its bound above the path is not known: the finger goes.
        if (topo.piso == sai || topo.teto == sai) {
            d.altura = 0;
            continue;
        }
        bool no_caminho = false;
        for (int j = 0; j < d.altura && !no_caminho; ++j)
            if (degrau(d, j).no == sai) {
                sem_o_degrau(d, j, filho);
                no_caminho = true;
            }
        // Off the path and outside the top's subtree, sai may be above the
        // top, which then rises a level: the depth is taken to, so that it
        // errs low and a climb is not taken to pay when it does not.
        if (!no_caminho &&
            !(guarda(topo, sai->elem.chave, true) && guarda(topo, sai->elem.chave, false)) &&
            d.nivel > 0)
            d.nivel--;
    }
}
