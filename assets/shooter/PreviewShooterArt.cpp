// Composes the play window and the dialogs from the generated files, using the colour
// keys as the game does, and draws a contact sheet of every clip, so the art can be
// looked at as a player will see it.
//
// usage: drizzlewick-preview PROGRAM_FOLDER OUTPUT_FOLDER
#include "SkillLevels.h"
#include "TClipFile.h"

#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// A screen to compose on: a cairo RGB surface that sprites are copied into pixel by
// pixel with the game's colour-key test.
class OScreen
{
public:
    OScreen(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), cr(cairo_create(surface))
    {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    ~OScreen()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // The destructor releases both handles, so a copy would release them twice.
    OScreen(const OScreen&) = delete;
    OScreen& operator=(const OScreen&) = delete;

    cairo_t* Context() const { return cr; }

    // fade is the share of the background that shows through, in 256ths.
    void Blit(const TImage& image, int x, int y, int fade = 0)
    {
        // Pending cairo drawing must reach the memory before it is read and written directly;
        // cairo_surface_mark_dirty afterwards tells cairo that the pixels changed behind its back.
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const int w = cairo_image_surface_get_width(surface);
        const int h = cairo_image_surface_get_height(surface);
        for (int row = 0; row < image.height; ++row) {
            for (int col = 0; col < image.width; ++col) {
                const int tx = x + col;
                const int ty = y + row;
                // Sprites may hang over any side of the screen; the parts outside are skipped
                // pixel by pixel.
                if (tx < 0 || ty < 0 || tx >= w || ty >= h)
                    continue;
                const std::uint32_t pixel = image.Pixel(col, row);
                if (Transparent(pixel, image.colourKey))
                    continue;
                // The stride is in bytes, so the row is found before the cast and the column added
                // after it.
                auto* target = reinterpret_cast<std::uint32_t*>(data + ty * stride) + tx;
                std::uint32_t out = 0;
                for (const int shift : {0, 8, 16}) {
                    const int s = static_cast<int>((pixel >> shift) & 0xFF);
                    const int t = static_cast<int>((*target >> shift) & 0xFF);
                    // With fade 0 the sprite's value stays, and with 256 the background's would
                    // replace it. At fade 120, s = 200 over t = 100 gives 200 + (-12000 >> 8) =
                    // 153. For fades from 0 to 256 the result lies between s and t and fits its
                    // byte.
                    out |= static_cast<std::uint32_t>(s + ((fade * (t - s)) >> 8)) << shift;
                }
                *target = out;
            }
        }
        cairo_surface_mark_dirty(surface);
    }

    // x and y place the clip's origin; the frame's own offset is added before rounding to whole
    // pixels. A frame number the clip doesn't have, negative ones included, makes at() throw.
    void Clip(const TClipFile& clip, int frame, double x, double y, int fade = 0)
    {
        const TClipFrame& f = clip.frames.at(static_cast<std::size_t>(frame));
        Blit(f.image, static_cast<int>(std::lround(x + f.x)), static_cast<int>(std::lround(y + f.y)), fade);
    }

    // Text as the game's text objects draw it: a face, a height in pixels, bold or not.
    void Text(const std::string& text, double x, double y, const char* face, double height, bool bold,
              std::uint32_t colour, bool rightAligned = false)
    {
        cairo_select_font_face(cr, face, CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        // cairo takes the font's em size, which is set smaller than the line height: 30 becomes
        // 25.8.
        cairo_set_font_size(cr, height * 0.86);
        cairo_font_extents_t font;
        cairo_font_extents(cr, &font);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                             (colour & 0xFF) / 255.0);
        // y is the top of the line, while cairo draws from the baseline, one ascent lower.
        // Right-aligned text ends its advance at x.
        cairo_move_to(cr, rightAligned ? x - extents.x_advance : x, y + font.ascent);
        cairo_show_text(cr, text.c_str());
    }

    void Save(const fs::path& path) const
    {
        cairo_surface_flush(surface);
        cairo_surface_write_to_png(surface, path.c_str());
    }

private:
    // One channel more than 2 away from the key is enough to make a pixel visible: with key
    // 0xFF00FF, 0xFD02FF is transparent and 0xFF03FF is drawn.
    static bool Transparent(std::uint32_t pixel, std::uint32_t key)
    {
        for (const int shift : {0, 8, 16}) {
            const int d = static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((key >> shift) & 0xFF);
            if (std::abs(d) > 2)
                return false;
        }
        return true;
    }

    // Declared before cr, because members are initialised in this order and the context is created
    // from the surface.
    cairo_surface_t* surface;
    cairo_t* cr;
};

// Reads clips on first use and keeps them for the whole run. Callers hold references to several
// clips at once, which works because adding to a std::map never moves its existing elements.
class TFiles
{
public:
    explicit TFiles(fs::path root) : root(std::move(root)) {}
    const TClipFile& operator[](const std::string& name)
    {
        auto found = clips.find(name);
        if (found == clips.end()) {
            // A clip that can't be read ends the program with status 1, so callers can use the
            // result unchecked.
            std::optional<TClipFile> clip = TClipFile::Read(root / name);
            if (!clip) {
                std::fprintf(stderr, "cannot read %s\n", name.c_str());
                std::exit(1);
            }
            found = clips.emplace(name, std::move(*clip)).first;
        }
        return found->second;
    }

private:
    fs::path root;
    std::map<std::string, TClipFile> clips;
};

constexpr double pi = 3.14159265358979323846;

// The standard button with its face, as the dialogs make them.
void Button(OScreen& screen, TFiles& files, const std::string& face, int x, int y, int look = 0)
{
    // look chooses the plate's frame only; the face on top uses frame 0 whatever the plate shows.
    screen.Clip(files["DAT/Buttons/def_btn.dat"], look, x, y);
    screen.Clip(files["DAT/Buttons/" + face + ".dat"], 0, x, y);
}

// Draws back to front, so the order of the calls decides what covers what. tubeFrame turns the
// launcher and moves its loaded drop. hover is -1 for an untouched window; 0 to 3 puts that button
// in frame 1, and 4 to 7 puts button hover - 4 in frame 2, so 6 gives the third button. Any hover
// from 0 up also changes the close and down buttons and shows the saving picture.
void PlayScreen(TFiles& files, const fs::path& out, int tubeFrame, int hover, const std::string& name)
{
    OScreen screen(800, 600);
    screen.Clip(files["DAT/Obj/back1.dat"], 0, 0, 0);
    screen.Clip(files["DAT/Obj/back2.dat"], 0, 190, 0);
    screen.Clip(files["DAT/Obj/back3.dat"], 0, 666, 0);
    // A board of nine rows in every colour, with a gap where a shot went in.
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 17; ++col) {
            // From the seventh row down, two of every five places stay empty, shifted by one from
            // row to row; row 7 lacks columns 3, 4, 8, 9, 13 and 14.
            if (row > 5 && (col + row) % 5 < 2)
                continue;
            // An arbitrary but fixed mix that stays within 0 to 5, the numbers of the six ball
            // files; row 1, column 4 gives (2 + 2 + 1) % 6 = 5.
            const int colour = (col / 2 + row * 2 + (col * row) % 3) % 6;
            // Odd rows are shifted by 15, half the spacing of 30, so the drops interlock.
            const double x = 134 + 30 * col + (row % 2 ? 15 : 0);
            const double y = 43 + 30 * row;
            int frame = 3;
            if (row == 8 && col == 6)
                frame = 8;
            if (row == 8 && col == 12)
                frame = 42;
            screen.Clip(files["DAT/Balls/ball" + std::to_string(colour) + ".dat"], frame, x, y);
        }
    }
    // A falling stain, half faded, and a drop in flight.
    screen.Clip(files["DAT/Balls/ball2.dat"], 2, 300, 340, 120);
    screen.Clip(files["DAT/Balls/ball4.dat"], 14, 470, 380);
    screen.Clip(files["DAT/Balls/ball1.dat"], 29, 630, 330);
    screen.Clip(files["DAT/Balls/ball5.dat"], 20, 134, 360);
    // The launcher aimed by tubeFrame, its colour disc and the drop in it.
    const TClipFile& tube = files["DAT/Obj/Tub.dat"];
    const double pivotX = 397;
    const double pivotY = 500 + tube.height / 2.0 - 7;
    screen.Clip(tube, tubeFrame, 366, 500);
    screen.Clip(files["DAT/Obj/TubikPo.dat"], 3, pivotX, pivotY);
    // Frames are 10 degrees apart and frame 8 points straight up; frame 1 leans 70 degrees to the
    // left and frame 15 as far to the right.
    const double a = (tubeFrame * 10 - 80) * pi / 180;
    // The loaded drop sits 47 pixels from the pivot along the aim. The angle is measured from the
    // vertical and y grows downwards, hence sine for x and minus cosine for y.
    screen.Clip(files["DAT/Balls/ball3.dat"], 23, std::trunc(pivotX + 47 * std::sin(a) - 5),
                std::trunc(pivotY - 47 * std::cos(a) - 5));
    screen.Clip(files["DAT/Balls/ball0.dat"], 27, 180, 540);
    for (int k = 0; k < 3; ++k)
        screen.Clip(files["DAT/Obj/KapelNu.dat"], 0, 210 + 30 * k, 540);
    // The score 12345, placed as the game places its digits.
    const int score = 12345;
    // The number of digits: log10(123450) is about 5.09, so n is 5.
    const int n = static_cast<int>(std::floor(std::log10(score * 10.0)));
    // Centres the digits, 11 wide each, in a field of 88: (88 - 55) / 2 gives 16.
    const int c = (88 - 11 * n) / 2;
    int value = score;
    // Takes the digits from the right: the 5 lands at 55 + 16 + 14 = 85 and the leading 1 at 41.
    for (int i = 0; i < n; ++i, value /= 10)
        screen.Clip(files["DAT/Obj/digits.dat"], value % 10, 11 * (n - i) + c + 14, 105);
    screen.Clip(files["DAT/Obj/Levels.dat"], 1, 34, 266);
    // File name, x and y of each button, held as text so that one table can carry all three; the
    // loop converts the positions.
    const char* buttons[][3] = {{"b_restar", "667", "45"},
                                {"b_setup", "670", "105"},
                                {"bthelp", "680", "195"},
                                {"b_top", "667", "277"}};
    for (int i = 0; i < 4; ++i)
        screen.Clip(files[std::string("DAT/Buttons/") + buttons[i][0] + ".dat"],
                    i == hover       ? 1
                    : i == hover - 4 ? 2
                                     : 0,
                    std::atoi(buttons[i][1]), std::atoi(buttons[i][2]));
    const TClipFile& close = files["DAT/Buttons/btclose.dat"];
    const TClipFile& down = files["DAT/Buttons/btdown.dat"];
    // Placed from the right edge by the clip's own width, so art of another width keeps the same
    // margin.
    screen.Clip(close, hover >= 0 ? 2 : 0, 800 - close.width - 10, 5);
    screen.Clip(down, hover >= 0 ? 5 : 0, 800 - down.width - 60, 5);
    screen.Clip(files["DAT/Obj/cursors.dat"], 3, 420, 300);
    if (hover >= 0)
        screen.Clip(files["DAT/Obj/saving.dat"], 0, 300, 200);
    screen.Save(out / name);
}

// The name decides the panel, its size, the contents and the name of the PNG. The panel is drawn
// first, and the branch for the name then adds its texts and buttons on top.
void Dialog(TFiles& files, const fs::path& out, const std::string& name)
{
    const bool small = name == "rest" || name == "result";
    const bool help = name == "help";
    const int w = help ? 571 : 339;
    const int h = help ? 475 : small ? 259 : 413;
    OScreen screen(w, h);
    screen.Clip(files[help    ? "DAT/Obj/p_help.dat"
                      : small ? "DAT/Obj/p_small.dat"
                              : "DAT/Obj/p_setup.dat"],
                0, 0, 0);
    // Liberation Mono has the same character widths as Courier New, so lines set in it keep their
    // length.
    const char* courier = "Liberation Mono";
    if (name == "rest") {
        screen.Text("Are you sure?", 40, 60, courier, 30, true, 0);
        Button(screen, files, "Yes", 70, 170, 1);
        Button(screen, files, "No", 210, 170);
    } else if (name == "result") {
        screen.Clip(files["DAT/Obj/Over.dat"], 0, 90, 15);
        screen.Text("Score:", 40, 60, courier, 30, false, 0x808080);
        screen.Text("12345", 140, 60, courier, 30, false, 0x808080);
        screen.Text("Enter your name:", 40, 100, courier, 30, false, 0x808080);
        const TClipFile& edit = files["DAT/Obj/edit.dat"];
        // The field is centred by its own width, and the text inside starts 8 pixels from its left
        // edge.
        screen.Clip(edit, 1, (w - edit.width) / 2, 128);
        screen.Text("Amateur", (w - edit.width) / 2 + 8, 131, "Liberation Sans", 20, false, 0);
        Button(screen, files, "Ok", 70, 170);
        Button(screen, files, "Cancel", 210, 170, 2);
    } else if (name == "options") {
        screen.Clip(files["DAT/Obj/setup.dat"], 0, 120, 10);
        Button(screen, files, "Ok", 70, 330);
        Button(screen, files, "Cancel", 210, 330);
        // The size of this box lays out both check boxes and the labels here, including those of
        // the game levels below.
        const TClipFile& chk1 = files["DAT/Obj/chk1.dat"];
        screen.Clip(files["DAT/Obj/chk2.dat"], 0, 72, 50);
        screen.Clip(chk1, 1, 72, 50 + chk1.height + 5);
        screen.Text("Sound On", 72 + chk1.width + 10, 57, courier, 32, true, 0x808080);
        screen.Text("Autosave", 72 + chk1.width + 10, 50 + chk1.height + 12, courier, 32, true, 0x808080);
        screen.Text("Game level:", 72, 160, courier, 32, true, 0);
        // One row per skill level, 40 apart. The second row uses the other picture and the third
        // shows frame 1, so different looks appear side by side. The buttons start at 330, so a
        // fifth row, at 350, would run into their height.
        for (int i = 0; i < skillLevelCount; ++i) {
            screen.Clip(files[i == 1 ? "DAT/Obj/cmb2.dat" : "DAT/Obj/cmb1.dat"], i == 2 ? 1 : 0, 72,
                        190 + 40 * i);
            screen.Text(skillLevelNames[static_cast<std::size_t>(i)].name, 72 + chk1.width + 10, 197 + 40 * i,
                        courier, 32, true, 0x808080);
        }
    } else if (name == "scores") {
        screen.Clip(files["DAT/Obj/top_10.dat"], 0, 100, 20);
        screen.Clip(files["DAT/Obj/levels.dat"], 2, 200, 15);
        screen.Clip(files["DAT/Obj/setka.dat"], 0, 15, 80);
        const char* names[] = {"Vincent", "Frida", "Claude M.", "Georgia", "Pablo", "Berthe"};
        for (int i = 0; i < 6; ++i) {
            screen.Text(names[i], 22, 87 + 25 * i, courier, 25, true, 0x808080);
            char text[16];
            // Made-up scores that fall from row to row: 98765, 49382, 32921 and so on. Padding to
            // eight characters fits easily in the buffer, and the last argument of Text makes 318
            // the right end of the column.
            std::snprintf(text, sizeof text, "%8d", 98765 / (i + 1));
            screen.Text(text, 318, 87 + 25 * i, courier, 25, true, 0x808080, true);
        }
        Button(screen, files, "Play", 70, 335);
        Button(screen, files, "Clear", 210, 335);
    } else if (name == "exit") {
        const TClipFile& picture = files["DAT/Obj/Exit.dat"];
        // A quarter of the free width goes to the left of the picture, leaving more room for the
        // buttons on the right. The hand is placed relative to the picture and moves with it.
        const double x = (w - picture.width) * 0.25;
        const double y = (h - picture.height) * 0.5;
        screen.Clip(picture, 0, x, y);
        screen.Clip(files["DAT/Obj/ExitHand.dat"], 1, x + 45, y - 25);
        Button(screen, files, "Quit", 200, 200);
        Button(screen, files, "Play", 200, 320);
        Button(screen, files, "More", 200, 60, 1);
    } else if (help) {
        const char* lines[] = {"Drizzlewick is a cool arcade game. Just begin playing, and you'll grow",
                               "addicted for sure!",
                               "",
                               "Imagine you are a painter and you need to clear a mess of color",
                               "stains off your palette. The only way to do this is to shoot more drops",
                               "from the paint-tube placed at the bottom, because they disappear only"};
        for (int i = 0; i < 6; ++i)
            screen.Text(lines[i], 20, 90 + 19 * i, "Liberation Sans", 16, false, 0x808080);
        Button(screen, files, "More", 245, 390);
        Button(screen, files, "Play", 430, 390, 1);
        screen.Text("V1.12", w - 30, h - 10, "Liberation Sans", 12, false, 0);
    }
    screen.Save(out / (name + ".png"));
}

void Intro(const fs::path& root, TFiles& files, const fs::path& out)
{
    for (const int frame : {0, 3, 4, 6}) {
        OScreen screen(256, 333);
        // The backdrop is read as a plain picture, not a clip, so it can't come through TFiles. If
        // it can't be read, the screen stays white, whereas a failed intro.dat ends the program.
        if (const std::optional<TImage> picture = TClipFile::ReadBmp(root / "DAT/Obj/Int.dat"))
            screen.Blit(*picture, 0, 0);
        screen.Clip(files["DAT/Obj/intro.dat"], frame, 122, 240);
        screen.Save(out / ("intro" + std::to_string(frame) + ".png"));
    }
}

// Every frame of a clip on a grey-and-canvas checker, with its index and script.
void Sheet(const TClipFile& clip, const fs::path& path)
{
    // The minimum sizes leave room for the label above small clips; the 12 and 26 extra pixels
    // hold the margins and the label line.
    const int cellW = std::max(clip.width, 60) + 12;
    const int cellH = std::max(clip.height, 20) + 26;
    // As many columns as fit in 1200 pixels, but no more than there are frames. A clip 30 wide has
    // cells of 72 and gets 16 columns, so 50 frames take 4 rows. The lower limit of 1 covers clips
    // wider than that and keeps the row count from dividing by zero for an empty clip.
    const int columns = std::max(1, std::min(static_cast<int>(clip.frames.size()), 1200 / cellW));
    const int rows = (static_cast<int>(clip.frames.size()) + columns - 1) / columns;
    OScreen screen(columns * cellW, rows * cellH);
    cairo_t* cr = screen.Context();
    for (std::size_t i = 0; i < clip.frames.size(); ++i) {
        const int x = static_cast<int>(i) % columns * cellW;
        const int y = static_cast<int>(i) / columns * cellH;
        // The rectangle marks the clip's own box, so transparent areas and frames drawn with an
        // offset can be told apart from the margin.
        cairo_rectangle(cr, x + 6, y + 20, clip.width, clip.height);
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.88);
        cairo_fill(cr);
        screen.Clip(clip, static_cast<int>(i), x + 6, y + 20);
        std::string label = std::to_string(i);
        // The numbers after the index are the frame's script commands in their stored order.
        for (const std::int32_t command : clip.frames[i].script)
            label += " " + std::to_string(command);
        screen.Text(label, x + 4, y + 3, "Liberation Sans", 13, false, 0x202020);
    }
    screen.Save(path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path out = argv[2];
    // Creates the output folder as well as the one inside it; both must exist before the first
    // picture is saved, as writing a PNG creates no folders.
    fs::create_directories(out / "sheets");
    // Shared by all the composed screens, so a clip used in several of them is read only once.
    TFiles files(root);
    // Three states of the window: aimed straight up and untouched, aimed left with the second
    // button in frame 1, and aimed right with the third in frame 2.
    PlayScreen(files, out, 8, -1, "play.png");
    PlayScreen(files, out, 1, 1, "play-aimed.png");
    PlayScreen(files, out, 15, 6, "play-pressed.png");
    for (const char* name : {"rest", "result", "options", "scores", "exit", "help"})
        Dialog(files, out, name);
    Intro(root, files, out);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Sounds are no pictures, and Int.dat is the plain picture that Intro reads by itself.
        if (!entry.is_regular_file() || entry.path().extension() == ".wav" ||
            entry.path().filename() == "Int.dat")
            continue;
        // Read directly instead of through TFiles, which would end the program at the first file
        // that isn't a clip; here such a file just gets no sheet. The folder's name is part of the
        // sheet's name, as in setup-Obj.png, so files with the same name in differently named
        // folders don't overwrite each other.
        if (const std::optional<TClipFile> clip = TClipFile::Read(entry.path()))
            Sheet(*clip, out / "sheets" /
                             (entry.path().stem().string() + "-" +
                              entry.path().parent_path().filename().string() + ".png"));
    }
    return 0;
}
