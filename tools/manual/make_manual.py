#!/usr/bin/python3
"""Makes the player's HTML manual from its Markdown source.

    make_manual.py SOURCE.md IMAGE_DIRS OUT_DIR VERSION LICENSE

Writes OUT_DIR/ZelmarGRVK.html (one page with its style sheet inside, CRLF
line ends, UTF-8) and copies every picture the page names (images/NAME) from
the first of the colon-separated IMAGE_DIRS that holds it to OUT_DIR/images/.
The Markdown is read by Debian's python3-markdown (tables, fenced code,
heading anchors); "[TOC]" becomes the table of contents, and the licence's
text is added under the heading "Licence". Fails when the source does not
name VERSION ("Version 5.1.0.0"), a picture is missing, or a link within the
page names no heading. Prints the pictures copied.
"""
import html
import os
import re
import shutil
import sys

import markdown

STYLE = """
body { font-family: "DejaVu Sans", Verdana, Arial, sans-serif; max-width: 60em; margin: 1em auto;
       padding: 0 1em; line-height: 1.45; color: #1d1d1d; background: #fff; }
h1 { font-size: 1.7em; border-bottom: 2px solid #888; padding-bottom: .2em; }
h2 { font-size: 1.35em; border-bottom: 1px solid #bbb; margin-top: 1.8em; }
h3 { font-size: 1.1em; margin-top: 1.4em; }
table { border-collapse: collapse; margin: .8em 0; }
th, td { border: 1px solid #aaa; padding: .25em .6em; text-align: left; vertical-align: top; }
th { background: #e8e8ee; }
code { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: .92em; background: #f2f2f2;
       padding: 0 .2em; }
pre { background: #f2f2f2; border: 1px solid #ccc; padding: .6em; overflow-x: auto; }
pre code { padding: 0; background: none; }
img { max-width: 100%; height: auto; border: 1px solid #999; }
p.figure { text-align: center; font-size: .92em; color: #333; }
nav.toc { background: #f6f6f8; border: 1px solid #ccc; padding: .4em 1em; }
nav.toc ul { margin: .2em 0; }
"""


def main():
    if len(sys.argv) != 6:
        sys.stderr.write(__doc__)
        return 2
    source, images, out, version, licence = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    if "Version " + version not in text:
        sys.exit("make_manual: %s does not say \"Version %s\"" % (source, version))
    with open(licence, encoding="utf-8") as f:
        licence_text = f.read()
    # A fence's words after the language ("scn file=MyPad.scn") are for the
    # docs' checks, not the reader.
    text = re.sub(r"^```(\w+)[^\n]*$", r"```\1", text, flags=re.M)
    md = markdown.Markdown(extensions=["tables", "fenced_code", "toc", "attr_list"],
                           extension_configs={"toc": {"toc_depth": "2"}})
    body = md.convert(text)
    title = re.search(r"^# (.+)$", text, flags=re.M)
    title = title.group(1) if title else "Manual"
    # Every picture on its own line becomes a figure with its caption.
    body = re.sub(r'<p>(<img alt="([^"]*)" src="([^"]*)"[^>]*>)</p>',
                  lambda m: '<p class="figure">%s<br>%s</p>' % (m.group(1), m.group(2)), body)
    toc = '<nav class="toc"><b>Contents</b>%s</nav>' % md.toc
    body = body.replace("<p>[TOC]</p>", toc, 1)
    heading = re.search(r'<h2 id="licence">Licence</h2>\n(.*?)(?=<h2|$)', body, flags=re.S)
    if not heading:
        sys.exit("make_manual: no heading \"Licence\"")
    body = body[:heading.end()] + "\n<pre>%s</pre>\n" % html.escape(licence_text) + body[heading.end():]

    pictures = sorted(set(re.findall(r'<img [^>]*src="([^"]+)"', body)))
    os.makedirs(os.path.join(out, "images"), exist_ok=True)
    for p in pictures:
        if not p.startswith("images/") or "/" in p[len("images/"):]:
            sys.exit("make_manual: picture %s is not in images/" % p)
        found = [os.path.join(d, p[len("images/"):]) for d in images.split(":")]
        found = [f for f in found if os.path.isfile(f)]
        if not found:
            sys.exit("make_manual: no picture %s in %s" % (p, images))
        src = found[0]
        shutil.copyfile(src, os.path.join(out, p))
    ids = set(re.findall(r' id="([^"]+)"', body))
    for target in re.findall(r'<a href="#([^"]+)"', body):
        if target not in ids:
            sys.exit("make_manual: the link #%s names no heading" % target)

    page = ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>%s</title>\n<style>%s</style>\n</head>\n<body>\n%s\n</body>\n</html>\n"
            % (html.escape(title), STYLE, body))
    with open(os.path.join(out, "ZelmarGRVK.html"), "w", encoding="utf-8", newline="\r\n") as f:
        f.write(page)
    for p in pictures:
        print(p)
    return 0


if __name__ == "__main__":
    sys.exit(main())
