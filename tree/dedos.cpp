#include "tree/dedos.hpp"

#include "tree/compara.hpp"

static bool em_uso(const tipo_dedos& s)
{
    return s.perdas < PERDAS_MAX || s.perdas % AMOSTRA == 0;
}

// The one place losses are counted: a gain clears the count, a loss adds one.
static void conta(tipo_dedos& s, bool perda)
{
    s.perdas = perda ? s.perdas + 1 : 0;
}

static bool livre(const tipo_dedo& d)
{
    return d.altura == 0;
}

static tipo_dedo& dedo(tipo_arvore* t, int i)
{
    return t->dedos.dedo[t->dedos.ordem[i]];
}

static tipo_degrau& fundo(tipo_dedo& d)
{
    return degrau(d, d.altura - 1);
}

static const tipo_degrau& fundo(const tipo_dedo& d)
{
    return degrau(d, d.altura - 1);
}

// The side of a node's key on which the sought key lies, c being how the
// node's key compares with it.
static int lado(int c)
{
    return c < 0 ? ACIMA : ABAIXO;
}

static tipo_no* filho(const tipo_no* n, int s)
{
    return s == ACIMA ? n->dir : n->esq;
}

// Whether a bound on side s, whose key compares as cl with the sought one,
// leaves the key inside.
static bool dentro(int cl, int s)
{
    return (s == ACIMA ? cl : -cl) > 0;
}

// Whether the step's subtree holds a key on side s of its node; only the
// bound on that side can miss it.
static bool guarda(const tipo_degrau& g, const char* chave, int s)
{
    const tipo_no* limite = g.limite[s];
    return !limite || dentro(compara(limite->elem.chave, chave), s);
}

// The path becomes the single step g, nivel levels below the root.
static void recomeca(tipo_dedo& d, const tipo_degrau& g, std::int32_t nivel)
{
    d.altura = 1;
    d.nivel = nivel;
    degrau(d, 0) = g;
}

// The finger serves the key of n alone.
static void sozinho(tipo_dedo& d, tipo_no* n)
{
    recomeca(d, tipo_degrau{n, {n, n}}, 0);
}

// A step more at the bottom of the path.
static void empilha(tipo_dedo& d, const tipo_degrau& g)
{
    if (d.altura == DEGRAUS) {
        // Full: the top step goes, and the next one, a level deeper, is the
        // top now.
        d.topo++;
        d.nivel++;
        d.altura--;
    }
    degrau(d, d.altura++) = g;
}

// The steps below step j leave the path, and the walk goes down from it,
// whose key compares as c with the sought one, each node passed joining the
// path.
static parada desce(tipo_dedo& d, int j, const char* chave, int c)
{
    d.altura = j + 1;
    tipo_degrau g = fundo(d);
    std::int32_t passos = 0;
    while (c != 0) {
        const int s = lado(c);
        tipo_no* prox = filho(g.no, s);
        if (!prox)
            break;
        g.limite[1 - s] = g.no;
        g.no = prox;
        // A long walk (down a chain) writes the ring's room of steps only;
        // past them its bounds ride along unwritten.
        if (passos < DEGRAUS)
            degrau(d, d.altura + passos) = g;
        ++passos;
        c = compara(prox->elem.chave, chave);
    }
    const std::int32_t altura = d.altura + passos;
    if (passos > DEGRAUS || (passos == DEGRAUS && c != 0)) {
        // A walk past the ring's room, or one that filled it without ending
        // on its key: its end alone is the path, as deep as the walk went.
        recomeca(d, g, d.nivel + altura - 1);
    } else if (altura > DEGRAUS) {
        // The walk has overwritten the top steps: the top is now as many
        // levels deeper.
        const std::int32_t fora = altura - DEGRAUS;
        d.topo += static_cast<std::uint32_t>(fora);
        d.nivel += fora;
        d.altura = DEGRAUS;
    } else {
        d.altura = altura;
    }
    return parada{g.no, c};
}

// Finger i (in order of use) becomes the first, the ones before it moving
// back one place.
static void na_frente(tipo_dedos& s, int i)
{
    std::uint8_t x = s.ordem[i];
    for (; i > 0; --i)
        s.ordem[i] = s.ordem[i - 1];
    s.ordem[0] = x;
}

// Finger i (in order of use) served a search, a gain.
static void serve(tipo_dedos& s, int i)
{
    na_frente(s, i);
    conta(s, false);
}

// Climbs from x to the nearest ancestor that bounds it on side s, null
// above the root; false past SUBIDA_MAX steps, so a long chain is never
// climbed.
static bool ancestral(tipo_no* x, int s, tipo_no*& a)
{
    for (std::uint32_t passos = 0; passos < SUBIDA_MAX; ++passos) {
        tipo_no* p = x->pai;
        if (!p || filho(p, 1 - s) == x) {
            a = p;
            return true;
        }
        x = p;
    }
    return false;
}

// The step of the last step g's bound on side s, for a bound above the
// path's top: that bound's own bound on side s is a climb away, the other
// is g's when g's node hangs right under it, else a climb too; false if a
// climb gives up.
static bool degrau_do_limite(const tipo_degrau& g, int s, tipo_degrau& n)
{
    tipo_no* y = g.limite[s];
    n = tipo_degrau{y, {nullptr, nullptr}};
    if (!ancestral(y, s, n.limite[s]))
        return false;
    if (g.no->pai == y) {
        n.limite[1 - s] = g.limite[1 - s];
        return true;
    }
    return ancestral(y, 1 - s, n.limite[1 - s]);
}

// What partida answers for a bound above the path's top, and for no start.
static constexpr int ACIMA_DO_TOPO = -2;
static constexpr int NENHUMA = -1;

// For partida, where the bound on side s of finger d's last step is the
// key: that bound's step on the path, ACIMA_DO_TOPO with its step in n and
// how many levels above the top it is in subida, or NENHUMA if it is too far
// up for a short climb.
[[gnu::noinline]] static int partida_no_limite(const tipo_dedo& d, const tipo_no* limite, int s,
                                               tipo_degrau& n, std::int32_t& subida)
{
    for (int j = d.altura - 2; j >= 0; --j)
        if (degrau(d, j).no == limite)
            return j;
    subida = 1;
    for (const tipo_no* x = degrau(d, 0).no->pai; x != limite; x = x->pai, ++subida)
        if (!x || subida == static_cast<std::int32_t>(SUBIDA_MAX))
            return NENHUMA;
    return degrau_do_limite(fundo(d), s, n) ? ACIMA_DO_TOPO : NENHUMA;
}

// Where D2 starts on finger d, without moving it: the last step when its
// bounds hold the key; the step of the bound on the key's side when that
// bound is the key (a bound is where the path last turned that way, so it
// is on the path unless above its top); ACIMA_DO_TOPO when it is the key
// above the top, within SUBIDA_MAX parent links, with its step in n and how
// many levels above the top it is in subida; else NENHUMA.  c is how the
// last step's key compares with the sought one, not 0; it becomes how the
// start's key does.  Inlined, and its rare part not, so that keys in order
// cost what a bound's test costs.
[[gnu::always_inline]] inline static int partida(const tipo_dedo& d, const char* chave, int& c,
                                                 tipo_degrau& n, std::int32_t& subida)
{
    const int s = lado(c);
    const tipo_no* limite = fundo(d).limite[s];
    if (!limite)
        return d.altura - 1;
    const int cl = compara(limite->elem.chave, chave);
    if (cl != 0)
        return dentro(cl, s) ? d.altura - 1 : NENHUMA;
    c = 0;
    return partida_no_limite(d, limite, s, n, subida);
}

// D1 and D2 on finger i (in order of use): whether it serves the key, p
// then where the walk stopped; else comparacao is how its last step's key
// compares with the sought one, for the climb, or 0 where it has no path
// to climb, and vistos counts the steps looked at.
static bool pelo_fundo(tipo_arvore* t, int i, const char* chave, parada& p, int& comparacao,
                       int& vistos)
{
    tipo_dedo& d = dedo(t, i);
    comparacao = 0;
    if (livre(d))
        return false;
    const tipo_degrau& g = fundo(d);
    int c = compara(g.no->elem.chave, chave);
    ++vistos;
    if (c == 0) {
        // D1 (D4 for another finger).
        p = parada{g.no, 0};
        if (i > 0)
            serve(t->dedos, i);
        return true;
    }
    if (so_a_propria(g))
        return false;
    comparacao = c;
    tipo_degrau n;
    std::int32_t subida = 0;
    int j = partida(d, chave, c, n, subida);
    if (j == NENHUMA)
        return false;
    // D2 (D4 for another finger).
    if (j == ACIMA_DO_TOPO) {
        recomeca(d, n, d.nivel > subida ? d.nivel - subida : 0);
        j = 0;
    }
    p = desce(d, j, chave, c);
    serve(t->dedos, i);
    return true;
}

// D3's walk from the root, plainly.
static parada pela_raiz(tipo_arvore* t, const char* chave)
{
    tipo_no* n = t->raiz;
    for (;;) {
        const int c = compara(n->elem.chave, chave);
        if (c == 0) {
            sozinho(dedo(t, 0), n);
            return parada{n, 0};
        }
        tipo_no* prox = filho(n, lado(c));
        if (!prox)
            return parada{n, c};
        n = prox;
    }
}

// D4 to D7, after D1 and D2 on the first finger left comparacoes[0] and
// vistos; out of line, so that D1 to D3 stay short.
[[gnu::noinline]] static parada pelos_outros(tipo_arvore* t, const char* chave, int* comparacoes,
                                             int vistos)
{
    tipo_dedos& s = t->dedos;
    parada p;
    // D4.
    for (int i = 1; i < DEDOS; ++i)
        if (pelo_fundo(t, i, chave, p, comparacoes[i], vistos))
            return p;

    // D5.
    int melhor = -1;
    int melhor_degrau = 0;
    std::int64_t melhor_nivel = -1;
    for (int i = 0; i < DEDOS; ++i) {
        tipo_dedo& d = dedo(t, i);
        if (comparacoes[i] == 0 || d.altura < 2)
            continue;
        const int l = lado(comparacoes[i]);
        ++vistos;
        if (!guarda(degrau(d, 0), chave, l))
            continue;
        // The top step holds the key and the last one does not.  Keys in
        // order are mostly held a few steps up, hence the gallop.
        int sim = 0;
        int nao = d.altura - 1;
        for (int salto = 1; nao - salto > sim; salto *= 2) {
            ++vistos;
            if (guarda(degrau(d, nao - salto), chave, l)) {
                sim = nao - salto;
                break;
            }
            nao -= salto;
        }
        while (nao - sim > 1) {
            int meio = (sim + nao) / 2;
            ++vistos;
            (guarda(degrau(d, meio), chave, l) ? sim : nao) = meio;
        }
        if (static_cast<std::int64_t>(d.nivel) + sim > melhor_nivel) {
            melhor = i;
            melhor_degrau = sim;
            melhor_nivel = static_cast<std::int64_t>(d.nivel) + sim;
        }
    }

    // D6.
    tipo_degrau inicio{t->raiz, {nullptr, nullptr}};
    std::int32_t nivel = 0;
    if (melhor >= 0) {
        tipo_dedo& d = dedo(t, melhor);
        const bool paga = melhor_nivel > vistos;
        if (paga && d.altura - 1 - melhor_degrau <= static_cast<int>(SUBIDA_MAX)) {
            const int c = compara(degrau(d, melhor_degrau).no->elem.chave, chave);
            p = desce(d, melhor_degrau, chave, c);
            serve(s, melhor);
            return p;
        }
        conta(s, !paga);
        inicio = degrau(d, melhor_degrau);
        nivel = static_cast<std::int32_t>(melhor_nivel);
    } else {
        conta(s, true);
    }

    // D7.
    tipo_dedo& primeiro = dedo(t, 0);
    const int novo = !livre(primeiro) && so_a_propria(fundo(primeiro)) ? 0 : DEDOS - 1;
    tipo_dedo& d = dedo(t, novo);
    recomeca(d, inicio, nivel);
    p = desce(d, 0, chave, compara(inicio.no->elem.chave, chave));
    na_frente(s, novo);
    return p;
}

parada onde_para(tipo_arvore* t, const char* chave)
{
    parada p;
    int comparacoes[DEDOS];
    int vistos = 0;
    // D1, D2: keys in order, the case to keep short.
    if (pelo_fundo(t, 0, chave, p, comparacoes[0], vistos))
        return p;
    // D3, the one place the fingers are off.
    if (!em_uso(t->dedos)) {
        conta(t->dedos, true);
        return pela_raiz(t, chave);
    }
    return pelos_outros(t, chave, comparacoes, vistos);
}

void dedo_pendurado(tipo_arvore* t, tipo_no* novo)
{
    tipo_dedo& d = dedo(t, 0);
    // A walk down the first finger's path left its last step on novo's
    // parent: novo joins the path.  After D3's plain walk, or in an empty
    // tree, novo's finger serves its key alone.
    if (livre(d) || fundo(d).no != novo->pai || so_a_propria(fundo(d))) {
        sozinho(d, novo);
        return;
    }
    tipo_degrau g = fundo(d);
    g.limite[g.no->esq == novo ? ACIMA : ABAIXO] = g.no;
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
        for (int s : {ABAIXO, ACIMA})
            if (g.limite[s] == sai.no)
                g.limite[s] = sai.limite[s];
        degrau(d, k - 1) = g;
    }
    d.altura--;
}

void dedos_antes_de_soltar(tipo_arvore* t, tipo_no* sai, tipo_no* filho)
{
    tipo_dedos& s = t->dedos;
    // Off, the fingers are not worth a repair: they go, and stay off.
    if (!em_uso(s)) {
        const std::uint32_t perdas = s.perdas;
        larga_dedos(t);
        s.perdas = perdas;
        return;
    }
    for (tipo_dedo& d : s.dedo) {
        if (livre(d))
            continue;
        const tipo_degrau& topo = degrau(d, 0);
        if (so_a_propria(topo)) {
            if (topo.no == sai)
                d.altura = 0;
            continue;
        }
        // Its bound above the path is not known: the finger goes.
        if (topo.limite[ABAIXO] == sai || topo.limite[ACIMA] == sai) {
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
            !(guarda(topo, sai->elem.chave, ABAIXO) && guarda(topo, sai->elem.chave, ACIMA)) &&
            d.nivel > 0)
            d.nivel--;
    }
}

void larga_dedos(tipo_arvore* t)
{
    tipo_dedos& s = t->dedos;
    for (int i = 0; i < DEDOS; ++i) {
        s.ordem[i] = static_cast<std::uint8_t>(i);
        s.dedo[i].altura = 0;
        s.dedo[i].nivel = 0;
        s.dedo[i].topo = 0;
    }
    s.perdas = 0;
}
