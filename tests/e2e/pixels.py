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
