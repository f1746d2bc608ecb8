"""Reads screenshots for the end-to-end tests: PNG through ImageMagick's PPM output."""
import subprocess
import sys


def load(path):
    data = subprocess.run(["convert", path, "ppm:-"], check=True, capture_output=True).stdout
    # P6 header: magic, width, height, maxval, each separated by whitespace.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]


def pixel(image, x, y):
    width, _, body = image
    i = (y * width + x) * 3
    return body[i], body[i + 1], body[i + 2]


def find_draft(path, colour):
    """The client origin of the draft whose current-colour box shows colour."""
    image = load(path)
    width, height, _ = image
    for y in range(height - 93):
        for x in range(width - 32):
            if pixel(image, x, y) != colour:
                continue
            # The fill is 32 x 93 with the grid outline one pixel outside after a ring.
            if pixel(image, x + 31, y + 92) == colour and pixel(image, x + 32, y) != colour \
                    and pixel(image, x, y - 1) != colour and pixel(image, x - 1, y) != colour:
                return x - 563, y - 22
    return None


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "find-draft":
        r, g, b = (int(v) for v in sys.argv[3].split(","))
        found = find_draft(sys.argv[2], (r, g, b))
        if not found:
            sys.exit("no draft with that current colour on screen")
        print(found[0], found[1])
    elif command == "pixel":
        image = load(sys.argv[2])
        print("%d,%d,%d" % pixel(image, int(sys.argv[3]), int(sys.argv[4])))


def check(path, ox, oy, expectations):
    """expectations: 'x,y=r,g,b' in client coordinates; prints each mismatch."""
    image = load(path)
    bad = 0
    for item in expectations:
        where, colour = item.split("=")
        x, y = (int(v) for v in where.split(","))
        want = tuple(int(v) for v in colour.split(","))
        got = pixel(image, ox + x, oy + y)
        if got != want:
            print("client (%d, %d): expected %s, found %s" % (x, y, want, got))
            bad += 1
    return bad


if __name__ == "__main__" and sys.argv[1] == "check":
    sys.exit(1 if check(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5:]) else 0)


# The draft picture as the layout draws it (labels off), for a whole-picture comparison.
GRID, EMPTY, BLACK, WHITE = (128, 128, 128), (192, 192, 192), (0, 0, 0), (255, 255, 255)


def expected_picture(draft, width, height):
    """draft: dict with shaft, threadColour, pedal, rowColour, connected (8x8 by
    [pedal][shaft]), palette (10 rgb), currentColour, inverse. Returns rows of rgb."""
    image = [[WHITE] * width for _ in range(height)]

    def fill(l, t, r, b, colour):
        for y in range(max(t, 0), min(b, height)):
            row = image[y]
            for x in range(max(l, 0), min(r, width)):
                row[x] = colour

    def frame(l, t, r, b, colour):
        fill(l, t, r, t + 1, colour)
        fill(l, b - 1, r, b, colour)
        fill(l, t, l + 1, b, colour)
        fill(r - 1, t, r, b, colour)

    def cell(l, t, colour):  # a 13-pixel cell: outline, ring, 9 x 9 fill
        frame(l, t, l + 13, t + 13, GRID)
        fill(l + 2, t + 2, l + 11, t + 11, colour)

    palette = [tuple(c) for c in draft["palette"]]
    for h in range(36):
        for s in range(8):
            c = palette[draft["threadColour"][h]] if draft["shaft"][h] == s else EMPTY
            cell(15 + 12 * h, 20 + 12 * s, c)
    for p in range(8):
        for s in range(8):
            cell(456 + 12 * p, 20 + 12 * s, BLACK if draft["connected"][p][s] else EMPTY)
        for r in range(20):
            c = palette[draft["rowColour"][r]] if draft["pedal"][r] == p else EMPTY
            cell(456 + 12 * p, 125 + 12 * r, c)
    frame(13, 123, 449, 367, GRID)
    for h in range(36):
        for r in range(20):
            shaft, pedal = draft["shaft"][h], draft["pedal"][r]
            if shaft < 0 or pedal < 0:
                c = EMPTY
            else:
                raised = bool(draft["connected"][pedal][shaft]) != bool(draft["inverse"])
                c = palette[draft["threadColour"][h] if raised else draft["rowColour"][r]]
            fill(15 + 12 * h, 125 + 12 * r, 27 + 12 * h, 137 + 12 * r, c)
    frame(561, 20, 597, 117, GRID)
    fill(563, 22, 595, 115, palette[draft["currentColour"]])
    for i in range(10):
        frame(567, 125 + 24 * i, 592, 150 + 24 * i, GRID)
        fill(569, 127 + 24 * i, 590, 148 + 24 * i, palette[i])
    return image


def compare_picture(path, ox, oy, draft, width, height):
    shot = load(path)
    want = expected_picture(draft, width, height)
    wrong = []
    for y in range(height):
        for x in range(width):
            if pixel(shot, ox + x, oy + y) != want[y][x]:
                wrong.append((x, y))
    for x, y in wrong[:10]:
        print("client (%d, %d): expected %s, found %s" % (x, y, want[y][x], pixel(shot, ox + x, oy + y)))
    if wrong:
        print("%d pixels differ" % len(wrong))
    return len(wrong)


if __name__ == "__main__" and sys.argv[1] == "compare-picture":
    import json
    with open(sys.argv[5]) as f:
        draft = json.load(f)
    sys.exit(1 if compare_picture(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), draft,
                                  int(sys.argv[6]), int(sys.argv[7])) else 0)


def compare_enlarged(shot_path, ox, oy, png_path, scale, width, height):
    """The exported picture: every scale x scale block one colour, and the blocks equal
    the screen's draft picture over width x height client pixels."""
    shot, png = load(shot_path), load(png_path)
    bad = 0
    for y in range(height):
        for x in range(width):
            block = pixel(png, x * scale, y * scale)
            uniform = all(pixel(png, x * scale + dx, y * scale + dy) == block
                          for dy in range(scale) for dx in range(scale))
            if not uniform or block != pixel(shot, ox + x, oy + y):
                if bad < 10:
                    print("client (%d, %d): screen %s, picture %s%s" % (
                        x, y, pixel(shot, ox + x, oy + y), block, "" if uniform else " (not one colour)"))
                bad += 1
    if bad:
        print("%d blocks differ" % bad)
    return bad


if __name__ == "__main__" and sys.argv[1] == "compare-enlarged":
    sys.exit(1 if compare_enlarged(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5],
                                   int(sys.argv[6]), int(sys.argv[7]), int(sys.argv[8])) else 0)
