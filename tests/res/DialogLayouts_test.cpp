// Every dialog template of both programs in every language file: no text of a static, a button
// or a group box is wider than its control (a static may wrap only where it has room for the
// lines), and no control's text runs into another's text or into an edit or a list.
//
// The templates hold the English texts; a control's text in another language is the text of
// the key whose English text the template shows (the programs look their texts up by those
// keys). Texts that no key has (numbers, ranges, units) stay as the template has them.
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Resources.h"
#include "platform/win/window/TestSeams.h"

#include "tests/support/Pump.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Texts = std::map<std::u16string, std::u16string>;

// The keys and texts of a language file (UTF-8, one "key=text" a line).
Texts ReadLanguage(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    Texts out;
    while (std::getline(in, line)) {
        if (line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto eq = line.find('=');
        if (line.empty() || line[0] == '[' || eq == std::string::npos)
            continue;
        out[QString::fromStdString(line.substr(0, eq)).toStdU16String()] =
            QString::fromStdString(line.substr(eq + 1)).toStdU16String();
    }
    return out;
}

std::u16string NoSpaces(std::u16string s) {
    std::erase(s, u' ');
    return s;
}

// The keys whose English text is `english`: the one named like the text when there is one,
// else all of them (each is checked).
std::vector<std::u16string> KeysOf(const Texts& english, const std::u16string& text) {
    std::vector<std::u16string> keys;
    for (const auto& [key, value] : english)
        if (value == text) {
            if (key == NoSpaces(text))
                return {key};
            keys.push_back(key);
        }
    return keys;
}

struct Language {
    std::string name;
    Texts texts;
};

std::vector<Language> Languages() {
    std::vector<Language> out;
    for (const auto& e : fs::directory_iterator(MS_LANG_DIR))
        if (e.path().extension() == ".ini")
            out.push_back({e.path().filename().string(), ReadLanguage(e.path())});
    std::sort(out.begin(), out.end(),
              [](const Language& a, const Language& b) { return a.name < b.name; });
    return out;
}

INT_PTR QuietProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// A control whose text the check looks at, and where that text is drawn.
struct Drawn {
    UINT id;
    std::u16string text;
    QRect control; // the control, in dialog client pixels
    QRect text_;   // the text
    bool visible;
};

enum class Kind { None, Static, Push, Check, Group, Box };

Kind KindOf(const ms::res::DialogItem& item) {
    const std::u16string cls = item.className;
    if (cls == u"Static") {
        const DWORD type = item.style & SS_TYPEMASK;
        return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT ||
                       type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE
                   ? Kind::Static
                   : Kind::None;
    }
    if (cls == u"Button") {
        if (item.style & (BS_BITMAP | 0x40L)) // a picture (BS_ICON is 0x40)
            return Kind::None;
        switch (item.style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            return Kind::Push;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_AUTORADIOBUTTON:
            return Kind::Check;
        case BS_GROUPBOX:
            return Kind::Group;
        default:
            return Kind::None; // owner-drawn: the program paints it
        }
    }
    if (cls == u"Edit" || cls == u"ComboBox" || cls == u"ListBox")
        return Kind::Box;
    return Kind::None;
}

class DialogLayouts : public ::testing::Test {
protected:
    void SetUp() override {
        ms::EnsureApplication();
        // Classes of the programs' own (a player's video area): a plain window will do.
        for (const ms::res::ResourceModule* m : ms::res::RegisteredModules())
            for (std::size_t d = 0; d < m->dialogCount; ++d)
                for (std::size_t i = 0; i < m->dialogs[d].itemCount; ++i) {
                    LPCWSTR cls = m->dialogs[d].items[i].className;
                    WNDCLASSW wc{};
                    if (GetClassInfo(nullptr, cls, &wc))
                        continue;
                    wc.lpfnWndProc = DefWindowProc;
                    wc.lpszClassName = cls;
                    RegisterClass(&wc);
                }
    }
};

// The problems of one dialog in one language, each a line.
std::string Check(const ms::res::DialogTemplate& source, const Texts& english,
                  const Language& lang) {
    ms::res::DialogTemplate tpl = source;
    // A child template (a page of a window) shows on its own for the check.
    if (tpl.style & WS_CHILD)
        tpl.style = (tpl.style & ~WS_CHILD) | WS_POPUP;
    tpl.style &= ~WS_VISIBLE;
    HWND dlg = ms::CreateDialogFromTemplate(tpl, nullptr, QuietProc, 0);
    if (!dlg)
        return "not created\n";
    std::ostringstream out;
    std::vector<Drawn> drawn;
    std::vector<std::pair<UINT, QRect>> boxes;
    std::vector<HWND> children;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    auto placeOf = [dlg](HWND h) {
        RECT wr;
        GetWindowRect(h, &wr);
        POINT tl{wr.left, wr.top};
        ScreenToClient(dlg, &tl);
        return QRect(tl.x, tl.y, wr.right - wr.left, wr.bottom - wr.top);
    };
    for (std::size_t i = 0; i < tpl.itemCount; ++i) {
        const ms::res::DialogItem& item = tpl.items[i];
        const Kind kind = KindOf(item);
        // The control of the item: the child with its id nearest its place (unnamed statics
        // share one id).
        RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapDialogRect(dlg, &r);
        HWND h = nullptr;
        int best = 4;
        for (HWND c : children) {
            const QRect at = placeOf(c);
            const int off = std::abs(at.x() - r.left) + std::abs(at.y() - r.top);
            if (static_cast<WORD>(GetDlgCtrlID(c)) == static_cast<WORD>(item.id) && off < best) {
                best = off;
                h = c;
            }
        }
        QWidget* w = ms::WidgetOf(h);
        if (kind == Kind::None)
            continue;
        if (!w) {
            out << "  " << item.id << ": no control at its place\n";
            continue;
        }
        const QRect control = placeOf(h);
        const bool visible = (item.style & WS_VISIBLE) != 0;
        // A stand-in of a few pixels (a hidden command button) shows no text.
        if (!visible && (item.cx < 4 || item.cy < 4))
            continue;
        if (kind == Kind::Box) {
            if (visible)
                boxes.push_back({item.id, control});
            continue;
        }
        std::u16string text = item.text ? item.text : u"";
        if (text.empty() || text[0] == u'#')
            continue;
        std::vector<std::u16string> candidates{text};
        const std::vector<std::u16string> keys = KeysOf(english, text);
        if (!keys.empty()) {
            candidates.clear();
            for (const auto& key : keys) {
                auto it = lang.texts.find(key);
                candidates.push_back(it != lang.texts.end() ? it->second : text);
            }
        }
        const QFontMetrics fm(w->font());
        for (const std::u16string& shown : candidates) {
            QString t = QString::fromStdU16String(shown);
            t.remove(QLatin1Char('&'));
            const int tw = fm.horizontalAdvance(t);
            const int lh = fm.height();
            QRect textRect;
            std::string problem;
            switch (kind) {
            case Kind::Static: {
                const DWORD type = item.style & SS_TYPEMASK;
                const bool wraps = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
                const int room = control.height() / lh;
                if (tw <= control.width()) {
                    const int x = type == SS_CENTER  ? control.center().x() - tw / 2
                                  : type == SS_RIGHT ? control.right() + 1 - tw
                                                     : control.left();
                    textRect = QRect(x, control.top(), tw, lh);
                } else if (wraps && room >= 2) {
                    const QRect need =
                        fm.boundingRect(QRect(0, 0, control.width(), 10000), Qt::TextWordWrap, t);
                    if (need.width() > control.width() || need.height() > control.height())
                        problem = "wraps beyond its control";
                    textRect = QRect(control.topLeft(), need.size()).intersected(control);
                } else {
                    problem = "wider than its control";
                    textRect = QRect(control.left(), control.top(), tw, lh);
                }
                break;
            }
            case Kind::Push: {
                const int need = tw + 4;
                if (need > control.width())
                    problem = "wider than its button";
                textRect =
                    QRect(control.center().x() - tw / 2, control.center().y() - lh / 2, tw, lh);
                break;
            }
            case Kind::Check: {
                // The box, the gap, the text.
                const int box =
                    w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                    w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
                if (box + tw > control.width())
                    problem = "wider than its box";
                textRect = QRect(control.left() + box, control.center().y() - lh / 2, tw, lh);
                break;
            }
            case Kind::Group: {
                // The title where the style puts it.
                SetWindowText(h, shown.c_str());
                QRect label(control.left() + 8, control.top(), tw, lh);
                if (auto* box = qobject_cast<QGroupBox*>(w)) {
                    QStyleOptionGroupBox opt;
                    opt.initFrom(box);
                    opt.text = box->title();
                    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
                    label = box->style()
                                ->subControlRect(QStyle::CC_GroupBox, &opt,
                                                 QStyle::SC_GroupBoxLabel, box)
                                .translated(control.topLeft());
                }
                if (label.right() > control.right())
                    problem = "wider than its group box";
                textRect = label;
                break;
            }
            default:
                break;
            }
            if (!problem.empty())
                out << "  " << item.id << " \"" << t.toStdString() << "\" (" << tw << " px in "
                    << control.width() << "x" << control.height() << "): " << problem << "\n";
            drawn.push_back({item.id, shown, control, textRect, visible});
        }
    }
    // The pages of a tabbed dialog share their places: only one shows at a time.
    bool tabbed = false;
    for (std::size_t i = 0; i < tpl.itemCount; ++i)
        tabbed = tabbed || std::u16string(tpl.items[i].className) == u"SysTabControl32";
    for (std::size_t a = 0; a < drawn.size() && !tabbed; ++a) {
        if (!drawn[a].visible)
            continue;
        for (std::size_t b = a + 1; b < drawn.size(); ++b)
            if (drawn[b].visible && drawn[b].id != drawn[a].id &&
                drawn[a].text_.intersects(drawn[b].text_))
                out << "  " << drawn[a].id << " \""
                    << QString::fromStdU16String(drawn[a].text).toStdString() << "\" runs into "
                    << drawn[b].id << " \""
                    << QString::fromStdU16String(drawn[b].text).toStdString() << "\"\n";
        for (const auto& [id, box] : boxes)
            if (id != drawn[a].id && drawn[a].text_.intersects(box))
                out << "  " << drawn[a].id << " \""
                    << QString::fromStdU16String(drawn[a].text).toStdString()
                    << "\" runs into the field " << id << "\n";
    }
    DestroyWindow(dlg);
    return out.str();
}

TEST_F(DialogLayouts, EveryTextFitsItsControlInEveryLanguage) {
    const std::vector<Language> languages = Languages();
    ASSERT_GE(languages.size(), 24u);
    const Texts english = ReadLanguage(fs::path(MS_LANG_DIR) / "English1252.ini");
    ASSERT_FALSE(english.empty());
    const auto modules = ms::res::RegisteredModules();
    ASSERT_EQ(modules.size(), 2u); // the two programs
    int dialogs = 0;
    for (const ms::res::ResourceModule* m : modules)
        for (std::size_t d = 0; d < m->dialogCount; ++d) {
            const ms::res::DialogTemplate& tpl = m->dialogs[d];
            ++dialogs;
            // A skinned window (no caption: a main window, a player, a photo-measure window)
            // places and sizes its controls itself when it opens; its own tests look at them.
            if (!(tpl.style & WS_CHILD) && (tpl.style & WS_CAPTION) != WS_CAPTION)
                continue;
            for (const Language& lang : languages) {
                const std::string problems = Check(tpl, english, lang);
                EXPECT_TRUE(problems.empty())
                    << "dialog " << tpl.id << " \""
                    << QString::fromStdU16String(tpl.caption ? tpl.caption : u"").toStdString()
                    << "\" in " << lang.name << ":\n"
                    << problems;
            }
            ms::test::Pump(1);
        }
    EXPECT_GE(dialogs, 30);
}

} // namespace
